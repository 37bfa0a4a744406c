#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QString>
#include <QTextCursor>

#include <vector>

class QTextBrowser;
class QTextDocument;

/// A hotspot of a topic: its characters [start, end) in the document and where it leads.
struct TTopicLinkRange {
    int start = 0;
    int end = 0;
    QString text;
    QString href;
};

/// The hotspots of `document` in the order of the text; neighbouring pieces of one hotspot are one.
std::vector<TTopicLinkRange> TopicLinkRanges(const QTextDocument& document);

/// A cursor of `text` selecting the run of one format that holds the character at `offset`.
QTextCursor TopicRunAt(const QTextBrowser& text, int offset);

/// A cursor of `text` selecting [start, end), both kept within the document.
QTextCursor TopicLinkCursor(const QTextBrowser& text, int start, int end);

/// One hotspot for the accessibility bridge: a link named by its text, focused while the keyboard
/// has it selected, pressed as a click on it. Refers to the text it lies in without owning it.
class TTopicLinkAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TTopicLinkAccessible(QTextBrowser& text, TTopicLinkRange range);

    bool isValid() const override { return !text_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTextBrowser> text_;
    TTopicLinkRange range_;
};
