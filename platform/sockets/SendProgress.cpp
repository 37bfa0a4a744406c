/*
 * Dates the last progress of a send queue: Progressed records an advance the caller knows of, Look
 * infers one from a shorter queue and dates it to the previous look.
 */
#include "SendProgress.h"

#include "SocketApi.h"

TSendProgress::TSendProgress(int fd, TClock::time_point now)
    : fd_(fd), unsent_(UnsentBytes(fd)), lastProgress_(now), lastLook_(now) {}

void TSendProgress::Progressed(TClock::time_point now) {
    unsent_ = UnsentBytes(fd_);
    lastProgress_ = lastLook_ = now;
}

bool TSendProgress::Look(TClock::time_point now) {
    const int queued = UnsentBytes(fd_);
    const bool shrank = queued < unsent_;
    if (shrank) lastProgress_ = lastLook_;
    unsent_ = queued;
    lastLook_ = now;
    return shrank;
}
