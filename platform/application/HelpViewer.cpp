#include "HelpViewer.h"

#include <QFileInfo>

namespace {

/// Why `helpFile` cannot be read, or nothing when it is a file that can.
QString WhyNotReadable(const QString& helpFile) {
    const QFileInfo info(helpFile);
    if (!info.exists()) return QStringLiteral("It does not exist.");
    if (info.isDir()) return QStringLiteral("It is a folder, not a file.");
    if (!info.isFile()) return QStringLiteral("It is not a file.");
    if (!info.isReadable()) return QStringLiteral("There is no permission to read it.");
    return {};
}

/// The text with its control characters and invisible format marks (which can reorder what is shown)
/// as U+FFFD; line breaks stay.
QString Printable(QString text) {
    for (QChar& c : text)
        if (c != QLatin1Char('\n') &&
            (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format))
            c = QChar::ReplacementCharacter;
    return text;
}

} // namespace

bool THelpViewer::ShowContents(const QString& helpFile) {
    if (const QString why = WhyNotReadable(helpFile); !why.isEmpty()) {
        Report(helpFile, QStringLiteral("Cannot open the help file\n%1\n%2").arg(helpFile, why));
        return false;
    }
    if (!presenter_) {
        Report(helpFile, QStringLiteral("Cannot show the help file\n%1").arg(helpFile));
        return false;
    }
    const int reportsBefore = reports_;
    presenter_->ShowContents(helpFile,
                             [this, helpFile](const QString& problem) { Outcome(helpFile, problem); });
    return reports_ == reportsBefore;
}

void THelpViewer::Outcome(const QString& helpFile, const QString& problem) {
    if (!problem.isEmpty()) return Report(helpFile, problem);
    if (QMessageBox* window = windows_[helpFile]) window->close();
}

void THelpViewer::Quit() {
    if (presenter_) presenter_->Quit();
    // Deleting a window only nulls its QPointer, so the map stays valid during the loop.
    for (auto& [helpFile, window] : windows_)
        delete window.data();
    windows_.clear();
}

void THelpViewer::Report(const QString& helpFile, const QString& text) {
    ++reports_;
    QMessageBox* window = WindowFor(helpFile);
    window->setText(Printable(text));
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
