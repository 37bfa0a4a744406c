#include "TopicAccessible.h"

#include "TopicLinkAccessible.h"

#include <QAccessibleWidget>
#include <QColor>
#include <QPalette>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

constexpr char kTopicProperty[] = "vantrelTopicText";

/// A topic text for the bridge: a read-only document with the text interface, its hotspots' links as
/// its children. The links are registered with the accessibility cache, which owns them; they are
/// dropped at each change of the document and its destruction, and found afresh when asked for.
class TTopicAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TTopicAccessible(QTextBrowser* text) : QAccessibleWidget(text, QAccessible::Document) {}
    ~TTopicAccessible() override { DropLinks(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = state.multiLine = state.selectableText = true;
        return state;
    }
    int childCount() const override { return static_cast<int>(Links().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto& links = Links();
        if (index < 0 || index >= static_cast<int>(links.size())) return nullptr;
        return QAccessible::accessibleInterface(links[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto& links = Links();
        for (std::size_t i = 0; i < links.size(); ++i)
            if (QAccessible::accessibleInterface(links[i]) == child) return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (child(i)->rect().contains(x, y)) return child(i);
        return nullptr;
    }

    // The text, as the document holds it: paragraphs end in a line feed, pictures are U+FFFC.
    QString text(int start, int end) const override {
        QTextCursor cursor(Text().document());
        cursor.setPosition(std::clamp(start, 0, characterCount()));
        cursor.setPosition(std::clamp(end, 0, characterCount()), QTextCursor::KeepAnchor);
        return cursor.selectedText()
            .replace(QChar::ParagraphSeparator, u'\n')
            .replace(QChar::LineSeparator, u'\n');
    }
    int characterCount() const override { return Text().document()->characterCount() - 1; }
    void selection(int index, int* start, int* end) const override {
        const QTextCursor cursor = Text().textCursor();
        const bool selected = index == 0 && cursor.hasSelection();
        *start = selected ? cursor.selectionStart() : 0;
        *end = selected ? cursor.selectionEnd() : 0;
    }
    int selectionCount() const override { return Text().textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        QTextCursor cursor = Text().textCursor();
        cursor.clearSelection();
        Text().setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override {
        Text().setTextCursor(TopicLinkCursor(Text(), start, end));
    }
    int cursorPosition() const override { return Text().textCursor().position(); }
    void setCursorPosition(int position) override { setSelection(0, position, position); }
    QRect characterRect(int offset) const override {
        QTextBrowser& text = Text();
        const QRect here = text.cursorRect(TopicLinkCursor(text, offset, offset));
        const QRect next = text.cursorRect(TopicLinkCursor(text, offset + 1, offset + 1));
        const int width = next.top() == here.top() ? std::max(1, next.left() - here.left()) : 1;
        return QRect(text.viewport()->mapToGlobal(here.topLeft()), QSize(width, here.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        QTextBrowser& text = Text();
        return text.cursorForPosition(text.viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int start, int) override {
        setCursorPosition(start);
        Text().ensureCursorVisible();
    }
    // The colours of the run at `offset`, as a screen reader reports them.
    QString attributes(int offset, int* start, int* end) const override {
        const QTextCursor run = TopicRunAt(Text(), std::clamp(offset, 0, std::max(0, characterCount() - 1)));
        *start = run.selectionStart();
        *end = run.selectionEnd();
        const QColor foreground = run.charFormat().foreground().color();
        const QColor background = Text().palette().color(QPalette::Base);
        // Named as Qt's bridge reads them, which hands them on as AT-SPI's fg-color and bg-color.
        return QStringLiteral("color:rgb(%1,%2,%3);background-color:rgb(%4,%5,%6);")
            .arg(foreground.red())
            .arg(foreground.green())
            .arg(foreground.blue())
            .arg(background.red())
            .arg(background.green())
            .arg(background.blue());
    }

    void DropLinks() {
        for (const QAccessible::Id id : links_)
            QAccessible::deleteAccessibleInterface(id);
        links_.clear();
        linksFound_ = false;
        announced_ = nullptr;
    }
    // The link that holds the selection takes the focus, once as it comes to hold it.
    void AnnounceFocusedLink() {
        QAccessibleInterface* focused = nullptr;
        for (int i = 0; i < childCount() && !focused; ++i)
            if (child(i)->state().focused) focused = child(i);
        if (focused == announced_) return;
        announced_ = focused;
        if (!focused) return;
        QAccessibleEvent event(focused, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }

private:
    QTextBrowser& Text() const { return *static_cast<QTextBrowser*>(widget()); }

    const std::vector<QAccessible::Id>& Links() const {
        if (!linksFound_) {
            for (const TTopicLinkRange& range : TopicLinkRanges(*Text().document()))
                links_.push_back(
                    QAccessible::registerAccessibleInterface(new TTopicLinkAccessible(Text(), range)));
            linksFound_ = true;
        }
        return links_;
    }
    mutable std::vector<QAccessible::Id> links_;
    mutable bool linksFound_ = false;
    QAccessibleInterface* announced_ = nullptr; // one of links_, or none
};

/// The topic text's interface, where the bridge has one: it lives as long as the text, or until the
/// bridge drops it.
TTopicAccessible* TopicAccessibleOf(QTextBrowser* text) {
    if (!QAccessible::isActive()) return nullptr;
    return dynamic_cast<TTopicAccessible*>(QAccessible::queryAccessibleInterface(text));
}

/// Moving to a hotspot with Tab or Shift+Tab changes no signal of the text: a key or the focus that
/// may have moved it has the link that holds the selection announced once the text has handled it.
class TLinkFocusWatch final : public QObject {
public:
    explicit TLinkFocusWatch(QTextBrowser* text) : QObject(text), text_(text) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(
                text_,
                [text = text_] {
                    if (TTopicAccessible* topic = TopicAccessibleOf(text)) topic->AnnounceFocusedLink();
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    QTextBrowser* text_; // the parent
};

QAccessibleInterface* HelpAccessible(const QString& className, QObject* object) {
    if (className == QLatin1StringView("THelpWindow"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1StringView("QTextBrowser") && object->property(kTopicProperty).toBool())
        return new TTopicAccessible(static_cast<QTextBrowser*>(object));
    return nullptr;
}

} // namespace

void InstallHelpAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&HelpAccessible);
        return true;
    }();
    (void)installed;
}

void MarkAsTopicText(QTextBrowser& text) {
    text.setProperty(kTopicProperty, true);
    text.installEventFilter(new TLinkFocusWatch(&text));
    QObject::connect(text.document(), &QTextDocument::contentsChanged, &text, [text = &text] {
        if (TTopicAccessible* topic = TopicAccessibleOf(text)) topic->DropLinks();
    });
}
