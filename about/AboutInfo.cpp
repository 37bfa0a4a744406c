#include "AboutInfo.h"

#include "AboutForm.h"

#include "FormPosition.h"
#include "Image.h"
#include "Label.h"
#include "Panel.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPushButton>

#include <initializer_list>
#include <memory>

namespace {

/// The application icon at its own size on a white 32 x 32 bitmap, every pixel doubled onto the
/// image, which leaves its white ground see-through.
void DrawPicture(TImage& image) {
    image.SetTransparent(true);
    QImage bitmap(32, 32, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    const QIcon icon = QGuiApplication::windowIcon();
    QPainter(&bitmap).drawPixmap(0, 0, icon.pixmap(icon.actualSize(bitmap.size()), 1.0));
    QPainter canvas(&image.Canvas());
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(QRect(QPoint(0, 0), image.size()), bitmap);
}

/// Sets a label's caption and returns by how much its height changed.
int Recaption(TLabel& label, const QString& caption) {
    const int before = label.height();
    label.SetCaption(caption);
    return label.height() - before;
}

/// Grows the window by `d` and moves `controls` down by as much, in the order given.
void GrowAndMoveDown(QWidget& window, int d, std::initializer_list<QWidget*> controls) {
    if (d == 0) return;
    window.setFixedHeight(window.height() + d);
    for (QWidget* control : controls)
        control->move(control->x(), control->y() + d);
}

} // namespace

void TAboutInfo::Execute() {
    // Freed on every path out of Execute, not released to the event loop like the port dialog: no
    // About window outlives the call, also when a step below raises.
    const auto AboutForm = std::make_unique<TAboutForm>();
    TAboutForm& f = *AboutForm;
    DrawPicture(*f.Image1);
    GrowAndMoveDown(f, Recaption(*f.ProgramName, ProductName()),
                    {f.FullVersion, f.Copyright, f.Label4, f.Panel1, f.btnOK});
    f.FullVersion->SetCaption(FileVersion());
    GrowAndMoveDown(f, Recaption(*f.Copyright, LegalCopyright()), {f.Label4, f.Panel1, f.btnOK});
    if (!customLines_.isEmpty()) {
        f.CustomLines->SetCaption(customLines_);
        GrowAndMoveDown(f, f.CustomLines->height(), {f.btnOK});
    }
    f.setWindowTitle(QStringLiteral("About ") + ProductName().left(ProductName().indexOf(u"\r\n")));
    PlaceAtMainFormCenter(f);
    f.ShowModal();
}
