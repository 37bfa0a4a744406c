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
/// While the server listens it holds one buffer for good instead (Hold): made ready for the test
/// file's size when Start chose it, its pages faulted in kFaultPiece a turn of the event loop, so
/// that the first client's load already finds them; then the buffer of the last copy released. Stop
/// (LetGo) gives it back in pieces.
///
/// Used on one thread, the one with the application object. Without an event loop (before the
/// application object exists or after it is gone) released buffers are freed at once.
class TBufferRecycler {
public:
    static constexpr std::chrono::milliseconds kKeepFor{5000};
    static constexpr int64_t kFreePiece = 64 << 20;
    /// About 10 ms of faulting on a machine that backs new memory slowly (1.5 s a GiB).
    static constexpr int64_t kFaultPiece = 8 << 20;

    /// The buffers of the program's file copies.
    static TBufferRecycler& Instance();

    /// The kept buffer if it has the capacity a buffer for `size` bytes gets; else an invalid one.
    TPageBuffer TakeFitting(int64_t size);
    /// Takes `buffer` over: it is kept, and the one kept before is freed in pieces.
    void Release(TPageBuffer buffer);
    /// From now on the buffer of the last copy released is kept until LetGo; one for `size` bytes is
    /// made ready now, unless one fits already or the memory available does not hold it.
    void Hold(int64_t size);
    /// Ends Hold: the buffer kept is given back in pieces.
    void LetGo();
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
    void FaultInOnePiece();

    TPageBuffer kept_;
    bool holding_ = false;
    int64_t faulted_ = 0; // how much of kept_ is faulted in while it is being made ready
    std::vector<TPageBuffer> freeing_;
    // Children of the application object, so that they go with it: a buffer released afterwards is
    // freed at once instead of waiting for a timer that no loop runs.
    QPointer<QTimer> keepTimer_;
    QPointer<QTimer> freeTimer_;
    QPointer<QTimer> faultTimer_;
};
