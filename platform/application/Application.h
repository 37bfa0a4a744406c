#pragma once

#include "AccessKeys.h"
#include "DistinctBoxes.h"
#include "HelpViewer.h"
#include "ModalWindows.h"
#include "NestingLevel.h"
#include "SocketHost.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <vector>

/// Help commands understood by HelpCommand.
constexpr int HELP_QUIT = 2;
constexpr int HELP_CONTENTS = 3;

/// The application object: title, help, the forms it owns, the message loop and the default error box.
/// Exactly one exists; `Application` points to it while it lives, and it is the socket layer's host.
class TApplication final : public TSocketHost {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();

    /// The program's name as the taskbar and the task switcher show it (the main form's icon
    /// name), the default error box's title, and the application name.
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title);

    /// The full path of the running executable, links resolved.
    QString ExeName() const;

    const QString& HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString& path) { helpFile_ = path; }
    /// Hands HelpFile to the help viewer; returns whether the viewer took the command.
    bool HelpCommand(int command, qintptr data);
    /// What the help viewer shows help files with; the program gives it its help window.
    void SetHelpPresenter(std::unique_ptr<THelpPresenter> presenter) {
        helpViewer_.SetPresenter(std::move(presenter));
    }

    /// Creates a form owned by the application; the first one created becomes the main form.
    template <class TForm> void CreateForm(TForm*& reference) {
        auto form = std::make_unique<TForm>();
        reference = form.get();
        Adopt(std::move(form));
    }
    QWidget* MainForm() const { return mainForm_; }

    /// Shows the main form and runs the message loop until the application is terminated.
    void Run();
    /// Ends the message loop after the current message; running handlers finish first.
    void Terminate();

    /// Handles every message waiting now and returns without waiting: first what the sources hold for
    /// work already running (the connections' own notifications), then the user's input and painting,
    /// then new work (new clients). It is one level of nesting while it runs.
    void ProcessMessages();
    void AddMessageSource(TMessageSource* source) override;
    void RemoveMessageSource(TMessageSource* source) override;

    /// Drops EAbort and shows anything else in the error box, as TDistinctBoxes rations them; returns
    /// whether the user has the failure before them (its box, or an open one with the same text).
    bool HandleException(std::exception_ptr failure) noexcept;
    bool ReportFailure(std::exception_ptr failure) noexcept override { return HandleException(failure); }
    /// Ends the quiet times of the boxes closed so far: for tests whose cases each start afresh.
    void ForgetClosedBoxes() { errorBoxes_.ForgetClosed(); }

    /// The levels of dispatching running now inside a handler or a modal loop: each pump and each
    /// modal loop (error box, message box, modal form, file dialog) counts one while it runs.
    int NestingLevel() const { return TNestingLevel::Depth(); }
    /// The deepest nesting that new work may open: the main thread's stack at start-up divided so
    /// that this many levels take at most a quarter of it.
    int NestingBound() const { return nestingBound_; }
    /// Whether work that opens a level (a new client's handling, a failure's box) may start now:
    /// below the bound, not while a pump runs the user's input, and not once the program ends.
    bool MayNest() const override;

private:
    void Adopt(std::unique_ptr<QWidget> form);
    void DispatchSources(void (TMessageSource::*dispatch)());

    QApplication qt_;
    TAccessKeys accessKeys_;
    TModalWindows modalWindows_{[this] { return mainForm_; }};
    QString title_;
    QString helpFile_;
    THelpViewer helpViewer_;
    TDistinctBoxes errorBoxes_;
    std::vector<TMessageSource*> messageSources_;
    std::vector<std::unique_ptr<QWidget>> forms_; // destroyed before qt_, newest first
    QWidget* mainForm_ = nullptr;
    std::unique_ptr<QObject> mainFormWatcher_;
    int nestingBound_ = 0;
    int inputLevel_ = -1; // the level whose pump is running the user's input, if any
    bool terminating_ = false;
};

extern TApplication* Application;
