#include "process_start.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velorin {

namespace {

// Gives descriptor fd, when closed, a placeholder against its direction.
void guard_descriptor(int fd)
{
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
        return;
    int placeholder = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (placeholder != fd && placeholder >= 0)
        ::close(placeholder);
}

}  // namespace

void start_process()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        guard_descriptor(fd);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace velorin
