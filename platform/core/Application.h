#pragma once

#include "AccessKeys.h"
#include "HelpViewer.h"
#include "ModalWindows.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <vector>

class TMessageSource;

/// Help commands understood by HelpCommand.
constexpr int HELP_QUIT = 2;
constexpr int HELP_CONTENTS = 3;

/// The application object: title, help, the forms it owns, the message loop and the default error box.
/// Exactly one exists; `Application` points to it while it lives.
class TApplication {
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

    /// Handles every message waiting now, socket notifications first, and returns without waiting.
    void ProcessMessages();
    void AddMessageSource(TMessageSource* source);
    void RemoveMessageSource(TMessageSource* source);

    /// The default exception handling: EAbort is dropped, anything else shown in the error box.
    void HandleException(std::exception_ptr failure) noexcept;

private:
    void Adopt(std::unique_ptr<QWidget> form);

    QApplication qt_;
    TAccessKeys accessKeys_;
    TModalWindows modalWindows_{[this] { return mainForm_; }};
    QString title_;
    QString helpFile_;
    THelpViewer helpViewer_;
    std::vector<TMessageSource*> messageSources_;
    std::vector<std::unique_ptr<QWidget>> forms_; // destroyed before qt_, newest first
    QWidget* mainForm_ = nullptr;
    std::unique_ptr<QObject> mainFormWatcher_;
};

extern TApplication* Application;
