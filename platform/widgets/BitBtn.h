#pragma once

#include "ModalResult.h"

#include <QPushButton>

/// A push button with a glyph. A stock kind brings its caption, glyph, role and modal result with
/// it: bkOK is the default button of its dialog and closes it with mrOk; bkCancel is its cancel
/// button (Esc presses it, see TDialogForm) and closes it with mrCancel.
class TBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(TBitBtnKind Kind READ Kind WRITE SetKind)
public:
    enum TBitBtnKind { bkCustom, bkOK, bkCancel };
    Q_ENUM(TBitBtnKind)

    explicit TBitBtn(QWidget* parent = nullptr);

    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    /// Whether Esc in the dialog presses this button.
    bool Cancel() const { return kind_ == bkCancel; }
    TModalResult ModalResult() const;

private:
    void CloseDialog();

    TBitBtnKind kind_ = bkCustom;
};
