#include "app/fVantrelSrv.h"

#include "platform/Application.h"

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    Application->Initialize();
    Application->SetTitle(QStringLiteral("Vantrel Server"));
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
