#include "HelpWindowPresenter.h"

#include "Application.h"
#include "HelpWindow.h"
#include "ScreenFit.h"

#include <QFile>
#include <QFileInfo>

QString THelpWindowPresenter::ShowContents(const QString& helpFile) {
    if (!window_) window_ = new THelpWindow;
    if (const QString problem = Load(helpFile); !problem.isEmpty()) return problem;
    window_->ShowContents();
    FitToScreen(*window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
    return {};
}

QString THelpWindowPresenter::Load(const QString& helpFile) {
    const QFileInfo info(helpFile);
    if (helpFile == loadedFile_ && info.lastModified() == loadedTime_ && info.size() == loadedSize_)
        return {};
    THelpOpenResult opened = THelpFile::Open(QFile::encodeName(helpFile).toStdString());
    if (!opened.file) return QString::fromStdString(opened.error);
    window_->Open(std::move(opened.file));
    loadedFile_ = helpFile;
    loadedTime_ = info.lastModified();
    loadedSize_ = info.size();
    return {};
}

void THelpWindowPresenter::Quit() {
    delete window_.data();
    loadedFile_.clear();
}

void RegisterHelpWindow() {
    Application->SetHelpPresenter(std::make_unique<THelpWindowPresenter>());
}
