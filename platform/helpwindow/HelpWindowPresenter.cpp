#include "HelpWindowPresenter.h"

#include "Application.h"
#include "HelpWindow.h"
#include "ScreenFit.h"

#include <QFile>
#include <QFileInfo>

#include <malloc.h>

#include <system_error>
#include <thread>

THelpWindowPresenter::TStamp THelpWindowPresenter::StampOf(const QString& helpFile) {
    const QFileInfo info(helpFile);
    return {helpFile, info.lastModified(), info.size()};
}

void THelpWindowPresenter::ShowContents(const QString& helpFile, TOutcome outcome) {
    const TStamp stamp = StampOf(helpFile);
    if (window_ && stamp == loaded_) {
        Present();
        return outcome({});
    }
    waiting_ = std::move(outcome);
    if (reading_ && stamp == readingStamp_) return;
    readingStamp_ = stamp;
    reading_ = std::make_unique<THelpFileReading>(
        QFile::encodeName(helpFile).toStdString(),
        [this, stamp](THelpOpenResult opened) { Loaded(stamp, std::move(opened)); });
}

void THelpWindowPresenter::Loaded(const TStamp& stamp, THelpOpenResult opened) {
    const TOutcome outcome = std::move(waiting_);
    waiting_ = nullptr;
    reading_.reset();
    if (opened.file) {
        if (!window_) window_ = new THelpWindow;
        window_->Open(std::move(opened.file));
        loaded_ = stamp;
        Present();
    }
    // The file the window held and the reading's scratch are free now, much of it in the reading
    // thread's own heap, which the allocator would keep: handed back, so that reading again costs
    // no more. Off the event loop's thread, since it walks every heap; without a thread it stays kept.
    try {
        std::thread([] { malloc_trim(0); }).detach();
    } catch (const std::system_error&) {
    }
    outcome(QString::fromStdString(opened.error));
}

void THelpWindowPresenter::Present() {
    window_->ShowContents();
    FitToScreen(*window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void THelpWindowPresenter::Quit() {
    reading_.reset();
    waiting_ = nullptr;
    delete window_.data();
    loaded_ = {};
}

void RegisterHelpWindow() {
    Application->SetHelpPresenter(std::make_unique<THelpWindowPresenter>());
}
