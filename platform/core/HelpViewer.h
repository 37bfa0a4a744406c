#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

/// Stands in for the desktop help viewer. The program never reads the help file: an existing,
/// readable file is handed to the desktop's opener; any other is reported in a window of the
/// viewer's own, which is not modal, so the program carries on.
class THelpViewer {
public:
    THelpViewer() = default;
    THelpViewer(const THelpViewer&) = delete;
    THelpViewer& operator=(const THelpViewer&) = delete;
    ~THelpViewer() { Quit(); }

    /// Opens the contents of `helpFile`; returns whether the viewer could show it.
    bool ShowContents(const QString& helpFile);
    /// Help is no longer needed: closes every window the viewer opened.
    void Quit();

private:
    void Report(const QString& text);

    std::vector<QPointer<QWidget>> windows_;
};
