#include "MessageDlg.h"

#include "FormPosition.h"
#include "ModalBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

/// A message box that opens centred on the screen, whatever window it is modal for (the window system
/// would centre it on that one). Its size is final only after its own show event, which runs before the
/// window is mapped, so it is placed there.
class TScreenCentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        PlaceAtScreenCenter(*this);
    }
};

} // namespace

TModalResult MessageDlg(const QString& msg, TMsgDlgType, TMsgDlgButtons, int) {
    TScreenCentredBox box(QMessageBox::Critical, QStringLiteral("Error"),
                          QString(msg).replace(u"\r\n"_qs, u"\n"_qs), QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("MessageDlg"));
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    RunModalBox(box);
    return mrOk;
}
