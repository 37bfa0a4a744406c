#pragma once

#include <QPlainTextEdit>

class TMemo;

/// The lines of a memo, as the log writes them.
class TMemoLines {
public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}
    /// Appends `text` as the new last line and scrolls so that it is visible. Constant time,
    /// however long the log has grown.
    void Add(const QString& text);
    /// The lines as the memo holds them: a text added with line breaks in it makes several.
    int Count() const;
    QString operator[](int index) const;

private:
    TMemo& memo_;
    // An empty memo and one holding a single empty line look the same to the document.
    bool added_ = false;
};

/// A read-only, word-wrapping, unbounded log with a vertical scroll bar only. The user can select
/// and copy its text but not change it.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);
    TMemoLines& Lines() { return lines_; }

private:
    TMemoLines lines_{*this};
};
