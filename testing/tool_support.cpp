/*
 * Implements the test helpers declared in tool_support.h. A scratch_folder owns a unique folder
 * made with mkdtemp and deletes it recursively when destroyed. run_command forks a child whose
 * standard input, output and error are files in a second, private folder; the parent waits for the
 * child, reads those files back and deletes that folder. on_path asks the shell whether a command
 * exists. The block files and affine() give tests fixed calibration data.
 */
#include "tool_support.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "evaluation.h"

namespace velorin {

scratch_folder::scratch_folder()
{
    // mkdtemp needs a writable buffer ending in six X characters, which it overwrites in place
    // with a unique suffix; the non-const data() of the string serves as that buffer.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velorin_test_XXXXXX").string();
    // If the folder cannot be made, the whole test process stops; no half-made object is ever
    // returned.
    if (!mkdtemp(pattern.data()))
        std::abort();
    folder = pattern;
}

scratch_folder::~scratch_folder()
{
    // The error_code overload keeps the destructor from throwing; a folder that is already gone,
    // or only partly removable, is silently left.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string scratch_folder::path(const std::string& name) const { return folder + "/" + name; }

std::string scratch_folder::write(const std::string& name, const std::string& bytes) const
{
    // For a plain name the parent is the scratch folder itself, so this call does nothing; for
    // "sub/map.png" it creates "sub" first.
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    // Binary mode writes the bytes unchanged, CR LF included. If the open fails, the write does
    // nothing and the path is still returned.
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
    return path(name);
}

std::string read_file(const std::string& path)
{
    // If the file is missing, nothing is inserted and the result is the empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

command_run run_command(const std::string& folder, const std::string& program,
                        const std::vector<std::string>& args, const std::string& input)
{
    // A private folder for the run's own files, so that in, out and err never appear in the
    // program's working folder.
    char side_pattern[] = "/tmp/velorin_run_XXXXXX";
    if (!mkdtemp(side_pattern))
        std::abort();
    std::string side = side_pattern;
    std::string in_path = side + "/in", out_path = side + "/out", err_path = side + "/err";
    // The input is complete before the fork, so the child reads exactly these bytes and then
    // reaches end of input.
    std::ofstream(in_path, std::ios::binary) << input;
    pid_t child = fork();
    if (child == 0) {
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Every setup failure exits with 127, as a failed exec does, so the parent sees the same
        // status either way.
        if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // argv[0] is the program as given; execvp searches PATH only when the name has no slash.
        std::vector<std::string> words = {program};
        words.insert(words.end(), args.begin(), args.end());
        // The pointers refer to the strings in words, which stay alive until execvp replaces the
        // process.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    command_run run;
    int status = 0;
    // If fork or waitpid fails, run keeps status -1 and empty outputs.
    if (child > 0 && waitpid(child, &status, 0) == child) {
        // A child ended by a signal is reported as -1, not as an exit status.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = read_file(out_path);
        run.error_output = read_file(err_path);
    }
    std::error_code ignored;
    // The private folder is removed whatever the outcome of the run.
    std::filesystem::remove_all(side, ignored);
    return run;
}

bool on_path(const std::string& program)
{
    // The program name goes into the shell line unquoted; command -v exits with 0 only when it
    // finds the name.
    std::string command = "command -v " + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The layout is that of session::vector_line and a_line passed through file_bytes: 22 spaces, the
// key padded to 12, then ": [", and a space in front of each non-negative value standing for the
// sign.
const char affine_example_file[] =
    "                      C_X         : [-8.9000000000E+03,  1.0000000000E+03,  0.0000000000E+00],\r\n"
    "                      C_Y         : [ 4.9100000000E+04, -1.0000000000E+03,  0.0000000000E+00],\r\n"
    "                      C_Long      : [ 8.9000000000E+00,  1.0000000000E-03,  0.0000000000E+00],\r\n"
    "                      C_Lat       : [ 4.9100000000E+01, -1.0000000000E-03,  0.0000000000E+00],\r\n"
    "                      A           : 0.0,\r\n"
    "\r\n";

// Nine values wrap three per line. Continuation lines put their sign column under the first
// value's, and the keys come in the order Long, Lat, X, Y.
const char linear_nine_value_file[] =
    "                      C_Long      : [ 9.5000000000E+00,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      5.0000000000E-03,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00],\r\n"
    "                      C_Lat       : [ 4.9500000000E+01,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                     -2.5000000000E-03,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00],\r\n"
    "                      C_X         : [-1.9000000000E+03,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      2.0000000000E+02,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00],\r\n"
    "                      C_Y         : [ 1.9800000000E+04,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                     -4.0000000000E+02,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00],\r\n"
    "                      A           : 0.0,\r\n"
    "\r\n";

// Identical, byte for byte, to the linear block except for the third value of C_X.
const char bent_nine_value_file[] =
    "                      C_Long      : [ 9.5000000000E+00,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      5.0000000000E-03,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00],\r\n"
    "                      C_Lat       : [ 4.9500000000E+01,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                     -2.5000000000E-03,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00],\r\n"
    "                      C_X         : [-1.9000000000E+03,  0.0000000000E+00,  5.0000000000E-01,\r\n"
    "                                      2.0000000000E+02,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00],\r\n"
    "                      C_Y         : [ 1.9800000000E+04,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                     -4.0000000000E+02,  0.0000000000E+00,  0.0000000000E+00,\r\n"
    "                                      0.0000000000E+00,  0.0000000000E+00,  0.0000000000E+00],\r\n"
    "                      A           : 0.0,\r\n"
    "\r\n";

calibration affine(const double (&x)[3], const double (&y)[3], const double (&lon)[3],
                   const double (&lat)[3])
{
    calibration c;
    // Only the first three entries of each vector are set here; any further entries keep whatever
    // a default-constructed calibration holds.
    c.terms = affine_terms;
    for (int i = 0; i < 3; ++i) {
        c.c_x[i] = x[i];
        c.c_y[i] = y[i];
        c.c_long[i] = lon[i];
        c.c_lat[i] = lat[i];
    }
    return c;
}

}  // namespace velorin
