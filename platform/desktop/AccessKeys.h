#pragma once

#include <QObject>

/// Makes a button's access key (the letter marked with "&" in its caption, pressed with Alt)
/// press the button at once, as a click does. Qt's own way is a click shown for a moment and
/// delivered about 100 ms later, which lets a handler paused in a pump pass the key by: a Stop
/// pressed during a connection's pause would come after the hand-over. A key that several
/// buttons of the window share still moves the focus among them, pressing none.
///
/// Installed on the application, it covers every button of every window.
class TAccessKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;
};
