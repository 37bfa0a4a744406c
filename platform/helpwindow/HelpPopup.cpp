#include "HelpPopup.h"

#include "Guard.h"

#include <QMouseEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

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

void THelpPopup::ShowAt(const QPoint& globalPosition, int maxWidth) {
    QTextDocument* document = text_->document();
    document->setTextWidth(maxWidth - 2 * kMargin - 2 * frameWidth());
    document->setTextWidth(std::min(document->idealWidth() + 1, document->textWidth()));
    const QRect screen = (parentWidget() ? parentWidget()->screen() : QWidget::screen())->availableGeometry();
    const int chrome = 2 * kMargin + 2 * frameWidth() + 2 * text_->frameWidth();
    const QSize size(qRound(document->textWidth()) + chrome,
                     std::min(qRound(document->size().height()) + chrome, screen.height() / 2));
    QPoint topLeft = globalPosition;
    topLeft.setX(
        std::clamp(topLeft.x(), screen.left(), std::max(screen.left(), screen.right() - size.width())));
    topLeft.setY(
        std::clamp(topLeft.y(), screen.top(), std::max(screen.top(), screen.bottom() - size.height())));
    setGeometry(QRect(topLeft, size));
    show();
    text_->setFocus();
}

bool THelpPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched != text_->viewport() || event->type() != QEvent::MouseButtonRelease)
        return QFrame::eventFilter(watched, event);
    const QString anchor = text_->anchorAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    close();
    if (!anchor.isEmpty()) Guarded([&] { follow_(QUrl(anchor)); });
    return true;
}
