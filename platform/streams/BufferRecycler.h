#pragma once

#include "PageBuffer.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <vector>

/// Where the buffers of released file copies go. The latest one is kept for kKeepFor, so that the
/// next load of a file of its size (the same test file, for the next client) reads into pages that
/// are already there instead of faulting in fresh zeroed ones. Then, like any buffer it displaced,
/// it is given back to the kernel kFreePiece at a time, one piece per turn of the event loop, so that
/// freeing a large buffer never keeps the thread (the window, the other transfers) waiting. Idle, the
/// program so holds at most one buffer, and that only for a few seconds.
///
/// Used on one thread, the one with the application object. Without an event loop (before the
/// application object exists or after it is gone) released buffers are freed at once.
class TBufferRecycler {
public:
    static constexpr std::chrono::milliseconds kKeepFor{5000};
    static constexpr int64_t kFreePiece = 64 << 20;

    /// The buffers of the program's file copies.
    static TBufferRecycler& Instance();

    /// The kept buffer if it has the capacity a buffer for `size` bytes gets; else an invalid one.
    TPageBuffer TakeFitting(int64_t size);
    /// Takes `buffer` over: it is kept, and the one kept before is freed in pieces.
    void Release(TPageBuffer buffer);
    /// Frees every buffer held at once, so that the memory is available again before a new buffer is
    /// counted against it.
    void FreeAll();
    /// The bytes held: the buffer kept and what is left of those being freed.
    int64_t HeldBytes() const;

private:
    TBufferRecycler() = default;
    bool HasEventLoop();
    void Retire(TPageBuffer buffer);
    void FreeOnePiece();

    TPageBuffer kept_;
    std::vector<TPageBuffer> freeing_;
    // Children of the application object, so that they go with it: a buffer released afterwards is
    // freed at once instead of waiting for a timer that no loop runs.
    QPointer<QTimer> keepTimer_;
    QPointer<QTimer> freeTimer_;
};
