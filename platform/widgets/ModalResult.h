#pragma once

/// What closed a modal form: the result of the button that closed it, mrCancel for any other way.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
