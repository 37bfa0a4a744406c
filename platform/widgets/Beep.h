#pragma once

/// The system's default beep, sounded where a control refuses a key.
void MessageBeep();

/// How many beeps this process has sounded. A refused key is otherwise indistinguishable from an
/// ignored one on a display without sound, so the window tests read this.
int MessageBeepCount();
