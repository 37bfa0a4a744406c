#pragma once

#include "ModalResult.h"

#include <QFlags>
#include <QString>

/// The kinds and buttons of message box the program shows.
enum TMsgDlgType { mtError };
enum TMsgDlgBtn { mbOK = 0x1 };
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

/// Shows a modal message box centred on the screen, every other window of the program disabled
/// meanwhile: captioned "Error" with the error icon for mtError, the text with CR LF breaking its
/// lines, and one OK button that both Enter and Esc press. Returns once it is closed.
TModalResult MessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpCtx);
