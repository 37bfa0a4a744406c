/*
 * Shows one help topic in a small frame over the help window and reports the hotspot chosen in it.
 * The caller first fills the text view's own document, then asks for the popup to be shown, which
 * measures that document and places the frame on the screen. A mouse release or a link chosen by
 * key closes the popup before the link goes to the handler given at construction.
 */
#include "HelpPopup.h"

#include "Guard.h"
#include "TopicAccessible.h"

#include <QMouseEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>

#include <memory>

namespace {

constexpr int kMargin = 6;

} // namespace

THelpPopup::THelpPopup(QWidget* parent, FollowHandler follow)
    : QFrame(parent, Qt::Popup), text_(new QTextBrowser(this)), follow_(std::move(follow)) {
    setObjectName(QStringLiteral("HelpPopup"));
    setWindowTitle(QStringLiteral("Help popup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    text_->setObjectName(QStringLiteral("PopupText"));
    // Must come before the text's accessible interface is first asked for: the factory looks for
    // this mark.
    MarkAsTopicText(*text_);
    text_->setOpenLinks(false);
    text_->setFrameStyle(QFrame::NoFrame);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->viewport()->installEventFilter(this);
    // A hotspot chosen with the keys (Tab, then Enter); a click is handled by the filter.
    connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        close();
        Guarded([&] { follow_(link); });
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(text_);
}

QTextDocument* THelpPopup::Document() const {
    return text_->document();
}

// The size comes from a copy of the document: the text view lays its own document out for whatever
// width it has now.
QSize THelpPopup::SizeFor(int maxWidth) const {
    const std::unique_ptr<QTextDocument> probe(text_->document()->clone());
    const int chrome = 2 * kMargin + 2 * frameWidth() + 2 * text_->frameWidth();
    // At least 1, since a text width of -1 would turn wrapping off.
    probe->setTextWidth(std::max(1, maxWidth - chrome));
    // Narrows the wrapped text to its longest line. With a chrome of 14 and maxWidth 400, text
    // wraps at 386; an ideal width of 200 then gives 201, a popup 215 wide.
    probe->setTextWidth(std::min(probe->idealWidth() + 1, probe->textWidth()));
    return QSize(qCeil(probe->textWidth()), qCeil(probe->size().height())) + QSize(chrome, chrome);
}

void THelpPopup::ShowAt(const QPoint& globalPosition, int maxWidth) {
    const QRect screen = (parentWidget() ? parentWidget()->screen() : QWidget::screen())->availableGeometry();
    QSize size = SizeFor(maxWidth);
    size.setHeight(std::min(size.height(), screen.height() / 2));
    // The inner max keeps clamp's upper bound from falling below its lower one when the popup is
    // wider than the screen.
    const int x =
        std::clamp(globalPosition.x(), screen.left(), std::max(screen.left(), screen.right() - size.width()));
    const int y =
        std::clamp(globalPosition.y(), screen.top(), std::max(screen.top(), screen.bottom() - size.height()));
    setGeometry(QRect(QPoint(x, y), size));
    show();
    text_->setFocus();
}

bool THelpPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched != text_->viewport() || event->type() != QEvent::MouseButtonRelease)
        return QFrame::eventFilter(watched, event);
    const QString anchor = text_->anchorAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Closing only schedules the deletion, so follow_ can still be called below.
    close();
    if (!anchor.isEmpty()) Guarded([&] { follow_(QUrl(anchor)); });
    return true;
}
