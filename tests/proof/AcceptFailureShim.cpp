// Preloaded into the real program: every accept fails with "too many open files" while the file
// named by VANTREL_ACCEPT_FAILS_WHILE exists, and works as usual otherwise. Each failed accept adds
// a line with the listener's port to the file named by VANTREL_ACCEPT_TRIES, when it is set.
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

void NoteTry(int listener) {
    const char* tries = std::getenv("VANTREL_ACCEPT_TRIES");
    if (!tries) return;
    sockaddr_in own{};
    socklen_t length = sizeof own;
    const unsigned port =
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&own), &length) == 0 ? ntohs(own.sin_port) : 0;
    char line[16];
    const int size = std::snprintf(line, sizeof line, "%u\n", port);
    const int fd = ::open(tries, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // One write of a short line to a file opened for appending stays whole.
    [[maybe_unused]] const ssize_t written = ::write(fd, line, static_cast<size_t>(size));
    ::close(fd);
}

} // namespace

extern "C" int accept4(int fd, sockaddr* address, socklen_t* length, int flags) {
    using TAccept = int (*)(int, sockaddr*, socklen_t*, int);
    static const auto real = reinterpret_cast<TAccept>(::dlsym(RTLD_NEXT, "accept4"));
    const char* flag = std::getenv("VANTREL_ACCEPT_FAILS_WHILE");
    if (flag && ::access(flag, F_OK) == 0) {
        NoteTry(fd);
        errno = EMFILE;
        return -1;
    }
    return real(fd, address, length, flags);
}
