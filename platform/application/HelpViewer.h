#pragma once

#include "HelpPresenter.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>

/// Stands in for the desktop help viewer: a readable help file goes to the presenter, which shows
/// it. A missing file, one the presenter cannot read and a viewer without a presenter are reported
/// in a window of the viewer's own, which is not modal, so the program carries on. One such window
/// per help file: asking again for the same file raises it with the newest report. Reports say
/// what is wrong, in printable text only.
class THelpViewer {
public:
    THelpViewer() = default;
    THelpViewer(const THelpViewer&) = delete;
    THelpViewer& operator=(const THelpViewer&) = delete;
    ~THelpViewer() { Quit(); }

    void SetPresenter(std::unique_ptr<THelpPresenter> presenter) { presenter_ = std::move(presenter); }

    /// Shows the contents of `helpFile`, at once or once the presenter has read it; returns false
    /// when it reported by then that they cannot be shown.
    bool ShowContents(const QString& helpFile);
    /// Help is no longer needed: closes every window the viewer and its presenter opened.
    void Quit();

private:
    void Outcome(const QString& helpFile, const QString& problem);
    void Report(const QString& helpFile, const QString& text);
    QMessageBox* WindowFor(const QString& helpFile);

    std::unique_ptr<THelpPresenter> presenter_;
    std::map<QString, QPointer<QMessageBox>> windows_;
    int reports_ = 0;
};
