#include "Application.h"

#include "DesktopIdentity.h"
#include "ErrorBox.h"
#include "FailureMessage.h"
#include "StackBudget.h"

#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QSettings>

#include <algorithm>
#include <optional>

TApplication* Application = nullptr;

namespace {

/// Ends the program when the main form is closed by the window system (close button, system menu,
/// taskbar). Qt's own "last window closed" rule would wait for the help viewer's windows too.
class MainFormWatcher : public QObject {
public:
    explicit MainFormWatcher(TApplication& application) : application_(application) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close && event->isAccepted()) application_.Terminate();
        return false;
    }

private:
    TApplication& application_;
};

/// Every run starts afresh, but Qt's own dialogs keep their state in the user's settings (the file
/// dialog its history and last folder, after every use). The user's settings are looked for below a
/// path that can never be a folder, so they are neither read nor written; the system's still are.
void KeepNoSettings() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("/dev/null/no-settings"));
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : qt_(argc, argv), nestingBound_(NestingBoundFor(MainStackBytes())) {
    Application = this;
    SocketHost = this;
    QApplication::setQuitOnLastWindowClosed(false);
    KeepNoSettings();
    qt_.installEventFilter(&accessKeys_);
    qt_.installEventFilter(&modalWindows_);
}

TApplication::~TApplication() {
    forms_.clear();
    HelpCommand(HELP_QUIT, 0);
    SocketHost = nullptr;
    Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::SetTitle(const QString& title) {
    title_ = title;
    // X11 desktops take the application name as the windows' class (WM_CLASS), which the desktop
    // entry's StartupWMClass names.
    QCoreApplication::setApplicationName(title);
    if (mainForm_) mainForm_->setWindowIconText(title);
}

QString TApplication::ExeName() const {
    return QCoreApplication::applicationFilePath();
}

bool TApplication::HelpCommand(int command, qintptr) {
    switch (command) {
    case HELP_CONTENTS:
        return helpViewer_.ShowContents(helpFile_);
    case HELP_QUIT:
        helpViewer_.Quit();
        return true;
    default:
        return false;
    }
}

void TApplication::Adopt(std::unique_ptr<QWidget> form) {
    if (!mainForm_) {
        mainForm_ = form.get();
        mainFormWatcher_ = std::make_unique<MainFormWatcher>(*this);
        mainForm_->installEventFilter(mainFormWatcher_.get());
        // The taskbar button and the task switcher name the program by its title, not the caption.
        mainForm_->setWindowIconText(title_);
        PublishDesktopFileName(*mainForm_);
    }
    forms_.push_back(std::move(form));
}

void TApplication::Run() {
    if (mainForm_) mainForm_->show();
    QApplication::exec();
}

// Nothing new starts from here on, so that the running handlers can return to the main loop.
void TApplication::Terminate() {
    terminating_ = true;
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() {
    const TNestingLevel level;
    DispatchSources(&TMessageSource::DispatchPending);
    {
        const QScopedValueRollback input(inputLevel_, TNestingLevel::Depth());
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    DispatchSources(&TMessageSource::DispatchArrivals);
}

bool TApplication::MayNest() const {
    const int levels = TNestingLevel::Depth();
    return levels < nestingBound_ && inputLevel_ != levels && !terminating_;
}

void TApplication::DispatchSources(void (TMessageSource::*dispatch)()) {
    // A source may be removed by a handler it dispatches: iterate over a snapshot.
    const auto sources = messageSources_;
    for (TMessageSource* source : sources)
        if (std::find(messageSources_.begin(), messageSources_.end(), source) != messageSources_.end())
            (source->*dispatch)();
}

void TApplication::AddMessageSource(TMessageSource* source) {
    messageSources_.push_back(source);
}

void TApplication::RemoveMessageSource(TMessageSource* source) {
    std::erase(messageSources_, source);
}

bool TApplication::HandleException(std::exception_ptr failure) noexcept {
    if (!failure) return false;
    try {
        const std::optional<QString> message = FailureMessage(failure);
        if (!message) return false;
        return errorBoxes_.Show(*message, [&] { ShowErrorBox(title_, *message); }) !=
               TDistinctBoxes::TOutcome::Quiet;
    } catch (...) {
        // Building or showing the box failed (no memory left): nothing better can be done than go on.
        return false;
    }
}
