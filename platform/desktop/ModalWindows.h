#pragma once

#include <QObject>

#include <functional>

class QWidget;

/// Keeps the program's modal windows with the main form under a window manager.
///
/// Each modal window is shown as transient for the window it blocks: the modal window below it,
/// or the main form. Window managers keep such a window above its parent, leave it off the
/// taskbar, and most offer no minimise button for it; some minimise the parent along with it.
/// Where a modal window was minimised all the same, leaving a blocked main form on screen and
/// nothing to answer, activating or restoring the main form brings every minimised modal
/// window back and activates the topmost one.
///
/// Installed on the application; `mainForm` tells it which window is the main form.
class TModalWindows : public QObject {
    Q_OBJECT
public:
    explicit TModalWindows(std::function<QWidget*()> mainForm);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    void TieToBlockedWindow(QWidget& modal) const;
    static void BringBack();

    std::function<QWidget*()> mainForm_;
};
