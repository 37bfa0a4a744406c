#pragma once

#include "HelpPresenter.h"
#include "HelpWindow.h"

#include <QDateTime>
#include <QPointer>

/// Shows help files in the help window: one window, opened on the file's contents topic and raised
/// at every request. The file is read again when it changed since it was last read.
class THelpWindowPresenter : public THelpPresenter {
public:
    THelpWindowPresenter() = default;
    THelpWindowPresenter(const THelpWindowPresenter&) = delete;
    THelpWindowPresenter& operator=(const THelpWindowPresenter&) = delete;
    ~THelpWindowPresenter() override { Quit(); }

    QString ShowContents(const QString& helpFile) override;
    void Quit() override;

    /// The window, while one is open.
    THelpWindow* Window() const { return window_; }

private:
    /// Reads `helpFile` into the window unless it holds it as it is now; returns why it cannot.
    QString Load(const QString& helpFile);

    QPointer<THelpWindow> window_;
    QString loadedFile_;
    QDateTime loadedTime_;
    qint64 loadedSize_ = -1;
};

/// Gives the application object a presenter of help files in the help window.
void RegisterHelpWindow();
