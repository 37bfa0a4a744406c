#pragma once

#include "Exceptions.h"

/// "Windows socket error: <system text> (<code>), on API '<api>'": a socket call failed.
ESocketError SocketApiError(int code, const char* api);
/// "Asynchronous socket error <code>": a notification carried an error.
ESocketError AsyncSocketError(int code);
/// "Can't create new socket".
ESocketError SocketCreateError();
