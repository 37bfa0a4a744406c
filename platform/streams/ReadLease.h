#pragma once

/// A read lease on an open file while the object lives (fcntl F_SETLEASE F_RDLCK). While it is
/// held, another program's open of the file for writing, or a truncate, waits until it ends, or
/// until the system breaks it after /proc/sys/fs/lease-break-time seconds (45 by default). The
/// system grants one only to the file's owner or a holder of CAP_LEASE, and refuses it while anyone
/// has the file open for writing, this process included.
///
/// A waiting writer makes the system send SIGIO to this process. Its default action would end the
/// program, so the first lease gives SIGIO a handler that does nothing, unless it has one already.
/// Does not own the descriptor, which must stay open while the lease lives and be open read-only.
class TReadLease {
public:
    enum class TGrant {
        Held,       // granted; released by the destructor
        Writer,     // refused: the file is open for writing (or under a write lease)
        Unavailable // not for this process or this file system: the file's owner is someone else, or
                    // leases are switched off; nothing is held
    };

    explicit TReadLease(int fd);
    ~TReadLease();
    TReadLease(const TReadLease&) = delete;
    TReadLease& operator=(const TReadLease&) = delete;

    TGrant Grant() const { return grant_; }

private:
    int fd_;
    TGrant grant_;
};
