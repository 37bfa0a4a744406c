#pragma once

#include "DesktopOpener.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <vector>

/// Stands in for the desktop help viewer. The program never reads the help file: an existing,
/// readable file goes to the desktop's opener once the desktop says an application opens its type.
/// A missing file, a type no application opens and an opener that fails are reported in a window of
/// the viewer's own, which is not modal, so the program carries on. One such window per help file:
/// asking again for the same file raises it with the newest report.
class THelpViewer {
public:
    THelpViewer() = default;
    THelpViewer(const THelpViewer&) = delete;
    THelpViewer& operator=(const THelpViewer&) = delete;
    ~THelpViewer() { Quit(); }

    /// Opens the contents of `helpFile`; returns false when the file is missing or unreadable. What
    /// the desktop answers arrives later: a failure then shows the viewer's window.
    bool ShowContents(const QString& helpFile);
    /// Help is no longer needed: closes every window the viewer opened and ends its openers.
    void Quit();

private:
    void Report(const QString& helpFile, const QString& text);
    QMessageBox* WindowFor(const QString& helpFile);

    std::map<QString, QPointer<QMessageBox>> windows_;
    std::vector<std::unique_ptr<TDesktopOpener>> openers_;
};
