#pragma once

#include <functional>

/// The system's default beep, sounded where a control refuses a key.
void MessageBeep();

/// Has `listener` told of every beep from now on, or of none when it is empty. A display without
/// sound gives no other sign that a key was refused rather than ignored.
void SetBeepListener(std::function<void()> listener);
