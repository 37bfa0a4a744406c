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

/// A read-only, word-wrapping log with a vertical scroll bar only, holding its newest kMaxLines
/// lines: a line added beyond them drops the oldest. The user can select and copy its text but not
/// change it.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    /// Three lines a connection: the last 3,333 connections, more than two days of measuring at one a
    /// minute, in 25 MiB when every line names a host of the longest name (proof_resources), where an
    /// unbounded log grew by 330 MB a day at one connection a second.
    static constexpr int kMaxLines = 10000;

    explicit TMemo(QWidget* parent = nullptr);
    TMemoLines& Lines() { return lines_; }

private:
    TMemoLines lines_{*this};
};
