#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

/// Answers the program's modal windows the way a user would, while the code under test waits in
/// their loops: every modal window that appears is recorded once (name, title and text) and handed
/// once to `answer`, which by default presses a message box's OK or rejects a dialog.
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

private:
    void Poll();

    Answer answer_;
    QTimer timer_;
    QList<Seen> seen_;
    QList<QPointer<QWidget>> answered_;
};
