#include "HelpFileReading.h"

#include "Guard.h"

#include <mutex>
#include <thread>

struct THelpFileReading::TLink {
    std::mutex mutex;
    THelpFileReading* owner = nullptr; // cleared under the mutex before the owner goes
};

THelpFileReading::THelpFileReading(const std::string& path, TDone done)
    : link_(std::make_shared<TLink>()), done_(std::move(done)) {
    link_->owner = this;
    std::thread([link = link_, path] {
        auto opened = std::make_shared<THelpOpenResult>(THelpFile::Open(path));
        const std::lock_guard lock(link->mutex);
        // A posted call to an object that is then destroyed is dropped with the object's events.
        if (THelpFileReading* owner = link->owner)
            QMetaObject::invokeMethod(
                owner, [owner, opened] { owner->Deliver(std::move(*opened)); }, Qt::QueuedConnection);
    }).detach();
}

THelpFileReading::~THelpFileReading() {
    const std::lock_guard lock(link_->mutex);
    link_->owner = nullptr;
}

void THelpFileReading::Deliver(THelpOpenResult opened) {
    // `done` may destroy this reading: it runs from a copy of its own.
    const TDone done = std::move(done_);
    Guarded([&] { done(std::move(opened)); });
}
