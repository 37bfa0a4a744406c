#include "SessionBus.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool StandardBusExists() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat status {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &status) == 0;
}

} // namespace

void StartNoSessionBus() {
    if (IsSet("DBUS_SESSION_BUS_ADDRESS") || StandardBusExists()) return;
    // A path below a file is never a socket: connecting fails at once, and nothing is started.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
}
