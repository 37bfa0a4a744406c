#include "app/fVantrelSrv.h"

#include "platform/Application.h"

#include <QIcon>

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    Application->Initialize();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/VantrelSrv.xpm")));
    // The desktop entry installed beside the program: docks and switchers show its name.
    QApplication::setDesktopFileName(QStringLiteral("vantrel-server"));
    Application->SetTitle(QStringLiteral("Vantrel Server"));
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
