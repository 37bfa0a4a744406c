#pragma once

/// Suspends the calling thread for at least `milliseconds`; nothing else runs meanwhile, not even
/// the event loop. Signals do not cut it short.
void Sleep(unsigned milliseconds);
