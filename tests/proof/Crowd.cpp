/*
 * Launches a group of test clients, collects what they saw and judges whether a transfer was
 * complete. TCrowd starts its clients in the constructor; Results then waits for them, while
 * Finished only asks. ReceivedExactly names the first thing wrong with a result, and CheckExact
 * turns that into a failure of the running test.
 */
#include "Crowd.h"

#include <QTest>

#include <algorithm>

// The time is taken before the loop, so no client can have started earlier than it.
TCrowd::TCrowd(const std::vector<ClientPlan>& plans) : started_(Clock::now()) {
    for (const ClientPlan& plan : plans)
        clients_.push_back(std::make_unique<TestClient>(plan));
}

std::vector<ClientResult> TCrowd::Results() {
    std::vector<ClientResult> results;
    for (const auto& client : clients_)
        results.push_back(client->Wait());
    return results;
}

bool TCrowd::Finished() const {
    return std::ranges::all_of(clients_, [](const auto& client) { return client->Finished(); });
}

double MillisecondsBetween(TCrowd::Clock::time_point from, TCrowd::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The order goes from cause to effect: a client that never connected also has the wrong size, but
// the connection error is the useful message. On success the message is left untouched.
bool ReceivedExactly(const ClientResult& result, int64_t size, const QByteArray& digest, QString* why) {
    if (!result.connected)
        *why = QStringLiteral("not connected: ") + result.error;
    else if (result.timedOut)
        *why = QStringLiteral("timed out after %1 bytes").arg(result.received);
    else if (result.reset)
        *why = QStringLiteral("reset after %1 bytes").arg(result.received);
    else if (!result.orderlyEnd)
        *why = QStringLiteral("no orderly end: ") + result.error;
    else if (result.received != size)
        *why = QStringLiteral("%1 of %2 bytes").arg(result.received).arg(size);
    else if (result.sha256 != digest)
        *why = QStringLiteral("the bytes differ");
    else
        return true;
    return false;
}

void CheckExact(const ClientResult& result, int64_t size, const QByteArray& digest) {
    QString why;
    QVERIFY2(ReceivedExactly(result, size, digest, &why), qPrintable(why));
}

void CheckExact(const std::vector<ClientResult>& results, int64_t size, const QByteArray& digest) {
    for (const ClientResult& result : results) {
        CheckExact(result, size, digest);
        // QVERIFY2 returns only from the inner CheckExact, so this loop has to ask whether the
        // test has failed.
        if (QTest::currentTestFailed()) return;
    }
}
