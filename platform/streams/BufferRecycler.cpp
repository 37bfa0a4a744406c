/*
 * Keeps one released buffer ready for reuse and drains displaced ones gradually from timers.
 * Release puts a buffer in kept_, TakeFitting moves it out again, and Retire passes it on to
 * freeing_, which FreeOnePiece empties. HasEventLoop creates the timers when they are missing, so
 * Release and Hold call it before using them, while TakeFitting, LetGo and FreeAll test the
 * pointers for null.
 */
#include "BufferRecycler.h"

#include "AvailableMemory.h"

#include <QCoreApplication>

TBufferRecycler& TBufferRecycler::Instance() {
    // Never destroyed, so that a copy released during the program's exit still finds it.
    static auto* recycler = new TBufferRecycler;
    return *recycler;
}

TPageBuffer TBufferRecycler::TakeFitting(int64_t size) {
    if (!kept_.Fits(size)) return {};
    if (keepTimer_) keepTimer_->stop();
    if (faultTimer_) faultTimer_->stop(); // the read faults in the rest
    return std::move(kept_);
}

void TBufferRecycler::Release(TPageBuffer buffer) {
    if (!buffer.Valid()) return;
    if (!HasEventLoop()) return; // `buffer` is freed on the way out
    // Retiring comes first because assigning over a valid kept_ would unmap all of it in one call.
    Retire(std::move(kept_));
    kept_ = std::move(buffer);
    if (!holding_) keepTimer_->start(kKeepFor);
}

void TBufferRecycler::Hold(int64_t size) {
    if (!HasEventLoop()) return;
    holding_ = true;
    keepTimer_->stop();
    if (kept_.Fits(size)) return;
    Retire(std::move(kept_));
    if (size > AvailableMemory()) return;
    kept_ = TPageBuffer(size);
    faulted_ = 0;
    if (kept_.Valid()) faultTimer_->start(0);
}

void TBufferRecycler::LetGo() {
    holding_ = false;
    if (faultTimer_) faultTimer_->stop();
    Retire(std::move(kept_));
}

void TBufferRecycler::FreeAll() {
    kept_ = TPageBuffer();
    freeing_.clear();
    if (keepTimer_) keepTimer_->stop();
    if (freeTimer_) freeTimer_->stop();
    if (faultTimer_) faultTimer_->stop();
}

int64_t TBufferRecycler::HeldBytes() const {
    int64_t bytes = kept_.Capacity();
    for (const TPageBuffer& buffer : freeing_)
        bytes += buffer.Capacity();
    return bytes;
}

bool TBufferRecycler::HasEventLoop() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        FreeAll();
        return false;
    }
    if (!keepTimer_) {
        keepTimer_ = new QTimer(application);
        keepTimer_->setSingleShot(true);
        // Moving out leaves kept_ invalid, so a later TakeFitting finds nothing that fits.
        QObject::connect(keepTimer_, &QTimer::timeout, [this] { Retire(std::move(kept_)); });
    }
    if (!freeTimer_) {
        // A timer of 0 ms fires once a turn of the loop, beside input, painting and the sockets.
        freeTimer_ = new QTimer(application);
        QObject::connect(freeTimer_, &QTimer::timeout, [this] { FreeOnePiece(); });
    }
    if (!faultTimer_) {
        faultTimer_ = new QTimer(application);
        QObject::connect(faultTimer_, &QTimer::timeout, [this] { FaultInOnePiece(); });
    }
    return true;
}

void TBufferRecycler::Retire(TPageBuffer buffer) {
    if (!buffer.Valid()) return;
    freeing_.push_back(std::move(buffer));
    if (freeTimer_) freeTimer_->start(0);
}

void TBufferRecycler::FreeOnePiece() {
    if (freeing_.empty()) return freeTimer_->stop();
    // Shrink cuts from the end and leaves the buffer invalid once nothing remains: 150 MiB goes to
    // 86, then 22, then none, in three turns.
    freeing_.back().Shrink(kFreePiece);
    if (!freeing_.back().Valid()) freeing_.pop_back();
    if (freeing_.empty()) freeTimer_->stop();
}

void TBufferRecycler::FaultInOnePiece() {
    // FaultIn stops at the capacity, so a 20 MiB buffer advances to 8, 16 and 20 MiB. An invalid
    // kept_ has capacity 0, which stops the timer too.
    faulted_ = kept_.FaultIn(faulted_, kFaultPiece);
    if (faulted_ >= kept_.Capacity()) faultTimer_->stop();
}
