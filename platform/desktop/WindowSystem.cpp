#include "WindowSystem.h"

#include <QtGlobal>

#include <cstdlib>
#include <cstring>

namespace {

// Qt takes "-platform NAME" and "--platform NAME" anywhere among the arguments.
bool PlatformArgument(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return true;
    return false;
}

} // namespace

void PreferX11(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || PlatformArgument(argc, argv) ||
        qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}
