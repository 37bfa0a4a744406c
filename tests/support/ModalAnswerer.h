#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

/// Answers the program's modal windows the way a user would, while the code under test waits in
/// their loops: every modal window that appears is recorded once (name, title and text) as it is
/// shown, and handed once to `answer` from its loop, which by default presses a message box's OK or
/// rejects a dialog. When a check in `answer` fails, the window is closed that way after it, so that
/// a failing test ends at once. Recording at the show sees every window, also one that the loop
/// under test closes before the answerer's next look.
class ModalAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget* modal)>;
    explicit ModalAnswerer(Answer answer = {});

    struct Seen {
        QString objectName;
        QString title;
        QString text;
    };
    const QList<Seen>& SeenModals() const { return seen_; }
    QStringList Texts() const;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    void Record(QWidget* modal);
    void Poll();
    static void Dismiss(QWidget* modal);

    Answer answer_;
    QTimer timer_;
    QList<Seen> seen_;
    QList<QPointer<QWidget>> recorded_;
    QList<QPointer<QWidget>> answered_;
};
