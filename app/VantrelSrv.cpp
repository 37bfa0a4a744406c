#include "fVantrelSrv.h"

#include "Application.h"
#include "DescriptorLimit.h"
#include "FailureMessage.h"
#include "HelpWindowPresenter.h"
#include "ProcessSignals.h"
#include "SessionBus.h"
#include "WindowSystem.h"

#include <QIcon>
#include <QThreadPool>

#include <cstdio>

namespace {

/// Below this descriptor limit the program's own descriptors come near the table's end.
constexpr int kSmallTable = 64;

int RunProgram(int argc, char* argv[]) {
    TApplication application(argc, argv);
    Application->Initialize();
    // The icon of every window the program opens; the About window draws it as well.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/VantrelSrv.xpm")));
    // The desktop entry installed beside the program: docks and switchers show its name.
    QApplication::setDesktopFileName(QStringLiteral("vantrel-server"));
    Application->SetTitle(QStringLiteral("Vantrel Server"));
    RegisterHelpWindow();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}

} // namespace

// Every handler runs guarded; what escapes here failed before the message loop ran or after it,
// where no box can be shown.
int main(int argc, char* argv[]) {
    GuardProcessSignals();
    // The table is shared with the clients, whom the listener keeps to a reserve.
    if (RaiseDescriptorLimit() < kSmallTable) {
        // Window contents in shared memory come with a descriptor from the X server: in a full table
        // it is lost, and the X connection with it, the window frozen for good. They go over the
        // connection instead.
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    // Qt spreads large fills over the global pool's threads, each taking a descriptor for its
    // wake-ups and ending the program where it finds none: one thread, which the reserve covers.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    StartNoSessionBus(); // before Qt reads the environment
    PreferX11(argc, argv);
    try {
        return RunProgram(argc, argv);
    } catch (...) {
        const QString message = FailureMessage(std::current_exception()).value_or(QStringLiteral("aborted"));
        std::fprintf(stderr, "%s: ended by a failure: %s\n", argv[0], qPrintable(message));
        return 1;
    }
}
