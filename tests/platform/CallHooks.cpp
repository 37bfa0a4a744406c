/*
 * Stands between the program and read() and fcntl(), using the names of the linker's --wrap
 * option, so that a test can act in the middle of a file's reading or have leases refused. The
 * objects TReadHook and TLeaseRefusal switch this on for their lifetime through two atomics.
 */
#include "CallHooks.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace {

std::atomic<TReadHook*> armed{nullptr};
std::atomic<bool> refusingLeases{false};

} // namespace

extern "C" ssize_t __real_read(int fd, void* buffer, size_t count);

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    const ssize_t got = __real_read(fd, buffer, count);
    if (got > 0)
        if (TReadHook* hook = armed.load()) hook->AfterRead(fd);
    return got;
}

extern "C" int __real_fcntl(int fd, int command, ...);

// Every command's argument, an int or a pointer, travels in one register as a long.
extern "C" int __wrap_fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    const long argument = va_arg(arguments, long);
    va_end(arguments);
    // F_UNLCK passes, so a lease already held can still be given up.
    if (command == F_SETLEASE && argument != F_UNLCK && refusingLeases) {
        errno = EACCES;
        return -1;
    }
    return __real_fcntl(fd, command, argument);
}

TReadHook::TReadHook(const QString& path, int64_t offset, std::function<void()> action)
    : offset_(offset), action_(std::move(action)) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) qFatal("no file to hook reads of");
    device_ = status.st_dev;
    inode_ = status.st_ino;
    // There is one slot, so a second hook would displace the first.
    armed = this;
}

TReadHook::~TReadHook() {
    armed = nullptr;
}

void TReadHook::AfterRead(int fd) {
    struct stat status {};
    if (ran_ || ::fstat(fd, &status) != 0 || status.st_dev != device_ || status.st_ino != inode_) return;
    // Asks for the position without moving it.
    if (::lseek(fd, 0, SEEK_CUR) < offset_) return;
    // Set before the action, whose own reads of the file would otherwise run it again.
    ran_ = true;
    action_();
}

TLeaseRefusal::TLeaseRefusal() {
    refusingLeases = true;
}

TLeaseRefusal::~TLeaseRefusal() {
    refusingLeases = false;
}
