/*
 * Checks a help file, passes it to the presenter and turns each failure into a message window kept
 * under the file's path. A success closes the window an earlier failure left for that path.
 */
#include "HelpViewer.h"

#include <QFileInfo>

bool THelpViewer::ShowContents(const QString& helpFile) {
    const QFileInfo info(helpFile);
    if (!info.isFile() || !info.isReadable()) {
        Report(helpFile, QStringLiteral("Cannot open the help file\n%1").arg(helpFile));
        return false;
    }
    const QString problem = presenter_ ? presenter_->ShowContents(helpFile)
                                       : QStringLiteral("Cannot show the help file\n%1").arg(helpFile);
    if (problem.isEmpty()) {
        // The lookup adds a null entry for a path never reported, which WindowFor can fill later
        // and Quit can delete without effect.
        if (QMessageBox* window = windows_[helpFile]) window->close();
        return true;
    }
    Report(helpFile, problem);
    return false;
}

void THelpViewer::Quit() {
    if (presenter_) presenter_->Quit();
    // Deleting a window only nulls its QPointer, so the map stays valid during the loop.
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
    // A reference into the map, so the assignment below stores the new window there.
    QPointer<QMessageBox>& window = windows_[helpFile];
    if (window) return window;
    window = new QMessageBox(QMessageBox::Warning, QStringLiteral("Help"), QString(), QMessageBox::Ok);
    window->setObjectName(QStringLiteral("HelpViewerMessage"));
    // Paths and the reader's texts are shown as they are, never read as markup.
    window->setTextFormat(Qt::PlainText);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::NonModal);
    return window;
}
