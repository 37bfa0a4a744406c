#include "HelpViewer.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

bool THelpViewer::ShowContents(const QString& helpFile) {
    const QFileInfo info(helpFile);
    if (!info.isFile() || !info.isReadable()) {
        Report(QStringLiteral("Cannot open the help file\n%1").arg(helpFile));
        return false;
    }
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {info.absoluteFilePath()})) {
        Report(QStringLiteral("No program to show the help file is installed.\n%1").arg(helpFile));
        return false;
    }
    return true;
}

void THelpViewer::Quit() {
    for (const QPointer<QWidget>& window : windows_)
        delete window.data();
    windows_.clear();
}

void THelpViewer::Report(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Help"), text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("HelpViewerMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    std::erase_if(windows_, [](const QPointer<QWidget>& window) { return window.isNull(); });
    windows_.emplace_back(box);
}
