#include "fVantrelSrv.h"

#include "Application.h"
#include "DescriptorLimit.h"
#include "FailureMessage.h"
#include "HelpWindowPresenter.h"
#include "ProcessSignals.h"
#include "SessionBus.h"
#include "WindowSystem.h"

#include <QIcon>

#include <cstdio>

namespace {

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
    RaiseDescriptorLimit(); // the table is shared with the clients, whom the listener keeps to a reserve
    StartNoSessionBus();    // before Qt reads the environment
    PreferX11(argc, argv);
    try {
        return RunProgram(argc, argv);
    } catch (...) {
        const QString message = FailureMessage(std::current_exception()).value_or(QStringLiteral("aborted"));
        std::fprintf(stderr, "%s: ended by a failure: %s\n", argv[0], qPrintable(message));
        return 1;
    }
}
