#pragma once

#include <QString>

#include <exception>
#include <optional>

/// What a failure says to the user: an exception's message, a text for the standard and the unknown
/// ones; none for the silent EAbort.
std::optional<QString> FailureMessage(std::exception_ptr failure);
