#include "fVantrelSrv.h"

#include "Application.h"
#include "DescriptorLimit.h"
#include "HelpWindowPresenter.h"

#include <QIcon>

int main(int argc, char* argv[]) {
    RaiseDescriptorLimit(); // the table is shared with the clients, whom the listener keeps to a reserve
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
