#include "app/fVantrelSrv.h"

#include "platform/Application.h"
#include "platform/DescriptorLimit.h"

#include <QIcon>

int main(int argc, char* argv[]) {
    RaiseDescriptorLimit(); // the table is shared with the clients, whom the listener keeps to a reserve
    TApplication application(argc, argv);
    Application->Initialize();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/VantrelSrv.xpm")));
    Application->SetTitle(QStringLiteral("Vantrel Server"));
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
