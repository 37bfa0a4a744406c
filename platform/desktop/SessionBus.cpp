#include "SessionBus.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>

#include <sys/stat.h>

namespace {

bool StandardBusExists() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    struct stat status {};
    return ::stat((runtime + "/bus").constData(), &status) == 0;
}

} // namespace

void StartNoSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || StandardBusExists()) return;
    // A path below a file is never a socket: connecting fails at once, and nothing is started.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
}
