/*
 * Runs a program as a child in a fresh working folder, which is first seeded with files and
 * symbolic links, and gives it a prepared input file. The parent reads standard output and error
 * from pipes until both close or a deadline passes. It then reaps the child, records its exit
 * status, snapshots the folder's regular files and links, and removes both temporary folders.
 * start_child does all of the child-side setup and never returns.
 */
#include "transcript.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velorin {

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string make_temporary_folder()
{
    char name[] = "/tmp/velorin-run-XXXXXX";
    if (mkdtemp(name) == nullptr)
        std::abort();
    return name;
}

// Removes one level only. unlink deletes files and links (never a link's target), and the final
// rmdir succeeds only if every entry went.
void remove_folder(const std::string& folder)
{
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                unlink((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

// stat follows links, so a link to a regular file is listed under its own name with its target's
// bytes. "." and ".." are folders and fail S_ISREG.
std::map<std::string, std::string> regular_files(const std::string& folder)
{
    std::map<std::string, std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string path = folder + "/" + entry->d_name;
            struct stat info;
            if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                files[entry->d_name] = read_file(path);
        }
        closedir(dir);
    }
    return files;
}

std::map<std::string, std::string> symbolic_links(const std::string& folder)
{
    std::map<std::string, std::string> links;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string path = folder + "/" + entry->d_name;
            char target[4096];
            // readlink fails on anything that is not a link, which filters the entries. It adds no
            // terminating zero, hence the string built from length.
            ssize_t length = readlink(path.c_str(), target, sizeof target);
            if (length >= 0)
                links[entry->d_name] = std::string(target, static_cast<std::size_t>(length));
        }
        closedir(dir);
    }
    return links;
}

// In the child: connects the descriptors, applies the limits, and becomes
// the program. Never returns.
// Standard output and error go to pipes, so that a file-size limit on the
// child applies to the files it writes and not to what the harness catches.
[[noreturn]] void start_child(const std::string& program, const std::string& work,
                              const std::string& input_path, int output_pipe, int error_pipe,
                              const run_options& options)
{
    // Setup failure exits with 126, exec failure with 127, so the two can be told apart in the
    // status.
    if (chdir(work.c_str()) != 0)
        _exit(126);
    int in = open(input_path.c_str(), O_RDONLY);
    dup2(in, 0);
    // Standard error always goes to its pipe, whatever the output target.
    dup2(error_pipe, 2);
    switch (options.output) {
    case output_target::captured:
        dup2(output_pipe, 1);
        break;
    case output_target::full:
        dup2(open("/dev/full", O_WRONLY), 1);
        break;
    case output_target::closed:
        close(1);
        break;
    // The read end is closed at once, so every write to descriptor 1 finds no reader.
    case output_target::broken: {
        int ends[2];
        if (pipe(ends) != 0)
            _exit(126);
        close(ends[0]);
        dup2(ends[1], 1);
        break;
    }
    }
    // Leaves the program only descriptors 0 to 2. This drops the original pipe ends, the input
    // descriptor and the extra opens, so the parent's reads reach end of file as soon as the
    // program's own 1 and 2 close.
    for (int fd = 3; fd < 256; ++fd)
        close(fd);
    // An ignored SIGXFSZ would survive the exec; resetting it makes a write past the limit kill
    // the program.
    std::signal(SIGXFSZ, SIG_DFL);
    if (options.file_size_limit > 0) {
        // Soft and hard limits are both set, so the program cannot raise its own limit.
        rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                     static_cast<rlim_t>(options.file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The run_under words come first, so the program path becomes an argument of that command, and
    // execvp resolves command[0].
    std::vector<char*> command;
    for (const std::string& word : options.run_under)
        command.push_back(const_cast<char*>(word.c_str()));
    command.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& word : options.arguments)
        command.push_back(const_cast<char*>(word.c_str()));
    command.push_back(nullptr);
    execvp(command[0], command.data());
    _exit(127);
}

}  // namespace

std::string program_path(const std::string& name)
{
    // VELORIN_PROGRAM_DIR must be defined when this file is compiled; the name is appended after a
    // slash.
    return std::string(VELORIN_PROGRAM_DIR) + "/" + name;
}

transcript run_transcript(const std::string& program, const std::string& input,
                          const run_options& options)
{
    std::string work = make_temporary_folder();
    // Keeping the input outside the working folder keeps it out of result.files.
    std::string side = make_temporary_folder();  // the harness's own files
    std::string input_path = side + "/input";
    write_file(input_path, input);
    for (const auto& [name, bytes] : options.files_before)
        write_file(work + "/" + name, bytes);
    for (const auto& [name, target] : options.links_before)
        if (symlink(target.c_str(), (work + "/" + name).c_str()) != 0)
            std::abort();

    transcript result;
    int output_pipe[2], error_pipe[2];
    if (pipe(output_pipe) != 0 || pipe(error_pipe) != 0)
        std::abort();
    pid_t child = fork();
    if (child == 0)
        start_child(program, work, input_path, output_pipe[1], error_pipe[1], options);
    // Until the parent closes its own write ends, read would never return 0, and the loop would
    // run to the deadline.
    close(output_pipe[1]);
    close(error_pipe[1]);

    // Collect both pipes until the child has closed them, within the time.
    auto deadline = std::chrono::steady_clock::now()
                    + std::chrono::duration<double>(options.timeout_seconds);
    pollfd pipes[2] = {{output_pipe[0], POLLIN, 0}, {error_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.output, &result.error_output};
    int open_pipes = 2;
    while (open_pipes > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            result.timed_out = true;
            break;
        }
        // A 10 ms wait lets the deadline be checked even when the child writes nothing. A timeout
        // or an interrupted poll simply loops again.
        if (poll(pipes, 2, 10) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // A finished pipe is marked -1, which poll ignores. A hung-up pipe shows in revents,
            // and its read then returns 0.
            if (pipes[i].fd < 0 || pipes[i].revents == 0)
                continue;
            char buffer[65536];
            ssize_t got = read(pipes[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(pipes[i].fd);
                pipes[i].fd = -1;
                --open_pipes;
            }
        }
    }
    // Only pipes left open after a timeout still have a descriptor here.
    for (const pollfd& p : pipes)
        if (p.fd >= 0)
            close(p.fd);
    // A child that closed its output may still be running: wait for it too.
    int wait_status = 0;
    // Checks every millisecond and keeps looping after a kill until the child is reaped, so no
    // zombie is left.
    while (waitpid(child, &wait_status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            result.timed_out = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A child killed by a signal, including a timeout's SIGKILL, leaves status at -1.
    if (WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    // The snapshot is taken before the working folder is removed.
    result.files = regular_files(work);
    result.links = symbolic_links(work);
    remove_folder(work);
    remove_folder(side);
    return result;
}

}  // namespace velorin
