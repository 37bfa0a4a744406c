#include "platform/MessageDlg.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

/// A message box that places itself in the middle of the primary screen once its size is known,
/// rather than over the window that happens to be active.
class TScreenCentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        QRect frame = frameGeometry();
        frame.moveCenter(QGuiApplication::primaryScreen()->geometry().center());
        move(frame.topLeft());
    }
};

} // namespace

TModalResult MessageDlg(const QString& msg, TMsgDlgType, TMsgDlgButtons, int) {
    TScreenCentredBox box(QMessageBox::Critical, QStringLiteral("Error"),
                          QString(msg).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                          QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("MessageDlg"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return mrOk;
}
