#pragma once

#include <QString>

#include <functional>

/// What shows a help file's contents. The help viewer knows only this; the help window's layer,
/// above this one, fills it and hands one to the application object.
class THelpPresenter {
public:
    /// Why a file cannot be shown, as plain text naming it, or an empty text once its contents are
    /// on screen.
    using TOutcome = std::function<void(const QString& problem)>;

    virtual ~THelpPresenter() = default;

    /// Shows the contents of `helpFile`, an existing file, now or later from the event loop, and
    /// tells `outcome` how it went, at most once and never after Quit().
    virtual void ShowContents(const QString& helpFile, TOutcome outcome) = 0;
    /// Help is no longer needed: closes whatever it shows and drops what it has not shown yet.
    virtual void Quit() = 0;
};
