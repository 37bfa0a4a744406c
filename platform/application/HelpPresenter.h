#pragma once

#include <QString>

/// What shows a help file's contents. The help viewer knows only this; the help window's layer,
/// above this one, fills it and hands one to the application object.
class THelpPresenter {
public:
    virtual ~THelpPresenter() = default;

    /// Shows the contents of `helpFile`, an existing file. Returns why it cannot, as plain text
    /// naming the file, or an empty text once the contents are on screen.
    virtual QString ShowContents(const QString& helpFile) = 0;
    /// Help is no longer needed: closes whatever it shows.
    virtual void Quit() = 0;
};
