#pragma once

#include <QString>

/// The text the default error box shows for an exception's message: a period is appended when the
/// message is not empty and its last character's code is above that of ".".
QString ErrorBoxText(const QString& message);

/// Shows the default error box: modal over the whole program, titled with the application title,
/// the stop icon and one OK button, the message shown as plain text. Returns once OK closed it.
void ShowErrorBox(const QString& title, const QString& message);
