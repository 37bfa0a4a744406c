#pragma once

#include <functional>

/// Suspends the calling thread for at least `milliseconds`; nothing else runs meanwhile, not even
/// the event loop. Signals do not cut it short.
void Sleep(unsigned milliseconds);

/// Has `onStart` run at the start of every Sleep from now on, on the sleeping thread and within
/// the time slept (none when it is empty): whoever drives the program can act while it sleeps, at
/// a known step, as its user or a client would.
void SetSleepStartHook(std::function<void()> onStart);
