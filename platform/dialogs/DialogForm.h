#pragma once

#include "ModalResult.h"

#include <QDialog>

#include <memory>

/// A form shown modally, with no icon in its title bar. It closes with the modal result of the
/// button that closes it; a close request from the window system and the end of the program's
/// loop count as mrCancel. Esc presses the form's cancel button when it has one and does nothing
/// otherwise.
class TDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TDialogForm(QWidget* parent = nullptr);

    /// Shows the form modally, every other window of the program disabled meanwhile.
    TModalResult ShowModal();
    /// Disposes of the form once control is back in the event loop, after the running handler.
    void Release();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// Releases a form rather than deleting it, for a form that belongs to one run of a handler.
struct TReleaseForm {
    void operator()(TDialogForm* form) const { form->Release(); }
};

/// A form that lives until the end of the scope holding it, released on every path out.
template <class TForm> using TReleasedForm = std::unique_ptr<TForm, TReleaseForm>;
