/*
 * Starts a background opener for each readable help file and reports failures in one window per
 * path. A missing file is reported at once, while an opener's failure comes back later through its
 * callback, after ShowContents has returned true.
 */
#include "HelpViewer.h"

#include <QFileInfo>

#include <algorithm>

namespace {

/// What a person reads when the help file exists but nothing shows it.
QString NothingShowsText(const QString& helpFile, const TDesktopOpener::Failure& failure) {
    // The suggested command needs a type even when the opener failed before the desktop named one.
    const QString type = failure.fileType.isEmpty() ? QStringLiteral("application/winhlp") : failure.fileType;
    // One arg() call fills all three places, so a "%2" within a file path is not taken for a
    // placeholder.
    return QStringLiteral("Cannot show the help file\n%1\n\n"
                          "No program on this computer shows Windows Help files (%2).\n\n"
                          "To read it, install a program that opens Windows Help files and make it the "
                          "default for them, for example with\n"
                          "    xdg-mime default PROGRAM.desktop %3\n"
                          "or read the file on a computer that has such a program.")
        .arg(helpFile, failure.reason, type);
}

} // namespace

bool THelpViewer::ShowContents(const QString& helpFile) {
    const QFileInfo info(helpFile);
    if (!info.isFile() || !info.isReadable()) {
        Report(helpFile, QStringLiteral("Cannot open the help file\n%1").arg(helpFile));
        return false;
    }
    // Finished openers are dropped on the next request, not in their own callback, which would
    // destroy the object still running it.
    std::erase_if(openers_, [](const std::unique_ptr<TDesktopOpener>& opener) { return opener->Finished(); });
    // The opener gets the absolute path, while the report keeps the path as given, which is also
    // the window's key.
    openers_.push_back(std::make_unique<TDesktopOpener>(
        info.absoluteFilePath(), [this, helpFile](const TDesktopOpener::Failure& failure) {
            Report(helpFile, NothingShowsText(helpFile, failure));
        }));
    return true;
}

void THelpViewer::Quit() {
    // Ends the callbacks that capture this, so none can open a window after the map is cleared.
    openers_.clear();
    for (auto& [helpFile, window] : windows_)
        delete window.data();
    windows_.clear();
}

void THelpViewer::Report(const QString& helpFile, const QString& text) {
    QMessageBox* window = WindowFor(helpFile);
    window->setText(text);
    window->show();
    window->raise();
    window->activateWindow();
}

QMessageBox* THelpViewer::WindowFor(const QString& helpFile) {
    QPointer<QMessageBox>& window = windows_[helpFile];
    if (window) return window;
    window = new QMessageBox(QMessageBox::Warning, QStringLiteral("Help"), QString(), QMessageBox::Ok);
    window->setObjectName(QStringLiteral("HelpViewerMessage"));
    // Paths and the system's texts are shown as they are, never read as markup.
    window->setTextFormat(Qt::PlainText);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::NonModal);
    return window;
}
