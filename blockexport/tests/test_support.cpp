#include "test_support.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "block_format.h"

scratch_folder::scratch_folder()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "blockexport_test_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    folder = pattern;
}

scratch_folder::~scratch_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string scratch_folder::path(const std::string& name) const { return folder + "/" + name; }

std::string scratch_folder::write(const std::string& name, const std::string& bytes) const
{
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
    return path(name);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

command_run run_command(const std::string& folder, const std::string& program,
                        const std::vector<std::string>& args, const std::string& input)
{
    char side_pattern[] = "/tmp/blockexport_run_XXXXXX";
    if (!mkdtemp(side_pattern))
        std::abort();
    std::string side = side_pattern;
    std::string in_path = side + "/in", out_path = side + "/out", err_path = side + "/err";
    std::ofstream(in_path, std::ios::binary) << input;
    pid_t child = fork();
    if (child == 0) {
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<std::string> words = {program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    command_run run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = read_file(out_path);
        run.error_output = read_file(err_path);
    }
    std::error_code ignored;
    std::filesystem::remove_all(side, ignored);
    return run;
}

bool on_path(const std::string& program)
{
    std::string command = "command -v " + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string block_text(const calibration& c)
{
    return format_block(c);
}

std::string png_header(unsigned width, unsigned height, int bit_depth, int colour_type)
{
    std::string bytes = "\x89PNG\r\n\x1a\n";
    bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (unsigned value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((value >> shift) & 0xFF);
    bytes += static_cast<char>(bit_depth);
    bytes += static_cast<char>(colour_type);
    bytes += std::string("\0\0\0", 3) + "CRC!";
    return bytes;
}
