#pragma once

#include "TestClient.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

/// Clients started together, each on its own thread, and what they saw.
class TCrowd {
public:
    using Clock = ClientResult::Clock;

    /// Starts one client per plan at once; `started` is when the first one was launched.
    explicit TCrowd(const std::vector<ClientPlan>& plans);

    /// Waits for every client (each is bounded by its plan's timeout) and returns the results in
    /// the plans' order.
    std::vector<ClientResult> Results();

    /// Whether every client has ended, so that Results() returns at once.
    bool Finished() const;

    Clock::time_point Started() const { return started_; }

private:
    Clock::time_point started_;
    std::vector<std::unique_ptr<TestClient>> clients_;
};

/// Milliseconds from `from` to `to`.
double MillisecondsBetween(TCrowd::Clock::time_point from, TCrowd::Clock::time_point to);

/// Whether `result` is a whole, exact copy of the file with digest `digest`, ended by the server's
/// orderly close; `why` says what was wrong otherwise.
bool ReceivedExactly(const ClientResult& result, int64_t size, const QByteArray& digest, QString* why);

/// Checks that `result` is ReceivedExactly; a failed check fails the running test.
void CheckExact(const ClientResult& result, int64_t size, const QByteArray& digest);
/// Checks each of `results` in turn and stops at the first that is not.
void CheckExact(const std::vector<ClientResult>& results, int64_t size, const QByteArray& digest);
