#pragma once

#include "HelpFileReading.h"
#include "HelpPresenter.h"
#include "HelpWindow.h"

#include <QDateTime>
#include <QPointer>

#include <memory>

/// Shows help files in the help window: one window, opened on the file's contents topic and raised
/// at every request. The file is read again, off the event loop's thread, when it changed since it
/// was last read; the window keeps showing the file it holds until the new one is read. One reading
/// at a time: a request during a reading waits for it.
class THelpWindowPresenter : public THelpPresenter {
public:
    THelpWindowPresenter() = default;
    THelpWindowPresenter(const THelpWindowPresenter&) = delete;
    THelpWindowPresenter& operator=(const THelpWindowPresenter&) = delete;
    ~THelpWindowPresenter() override { Quit(); }

    void ShowContents(const QString& helpFile, TOutcome outcome) override;
    void Quit() override;

    /// The window, while one is open.
    THelpWindow* Window() const { return window_; }

private:
    /// The file as it is on disk now, to tell whether the window holds it as it is.
    struct TStamp {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const TStamp&) const = default;
    };
    static TStamp StampOf(const QString& helpFile);

    void Loaded(const TStamp& stamp, THelpOpenResult opened);
    void Present();

    QPointer<THelpWindow> window_;
    TStamp loaded_; // what the window holds
    std::unique_ptr<THelpFileReading> reading_;
    TStamp readingStamp_;
    TOutcome waiting_; // the outcome of the newest request the reading serves
};

/// Gives the application object a presenter of help files in the help window.
void RegisterHelpWindow();
