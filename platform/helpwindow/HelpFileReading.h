#pragma once

#include "HelpFile.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

/// Reads one help file on a thread of its own, so that neither serving nor the windows wait for it,
/// and hands what it read to `done` in the event loop, the only place its result goes. Destroying
/// the reading before then drops the result: the thread ends on its own and frees what it read.
/// The reader's allowances bound the thread's time and memory.
class THelpFileReading : public QObject {
public:
    using TDone = std::function<void(THelpOpenResult opened)>;

    THelpFileReading(const std::string& path, TDone done);
    ~THelpFileReading() override;

private:
    struct TLink;
    void Deliver(THelpOpenResult opened);

    std::shared_ptr<TLink> link_; // shared with the thread, which posts through it while this lives
    TDone done_;
};
