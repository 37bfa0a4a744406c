// Preloaded into the real program: every accept fails with "too many open files" while the file
// named by VANTREL_ACCEPT_FAILS_WHILE exists, and works as usual otherwise.
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" int accept4(int fd, sockaddr* address, socklen_t* length, int flags) {
    using TAccept = int (*)(int, sockaddr*, socklen_t*, int);
    static const auto real = reinterpret_cast<TAccept>(::dlsym(RTLD_NEXT, "accept4"));
    const char* flag = std::getenv("VANTREL_ACCEPT_FAILS_WHILE");
    if (flag && ::access(flag, F_OK) == 0) {
        errno = EMFILE;
        return -1;
    }
    return real(fd, address, length, flags);
}
