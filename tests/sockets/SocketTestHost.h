#pragma once

#include "SocketHost.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <functional>
#include <vector>

/// The socket layer's host for tests on a bare QCoreApplication, keeping the program's rules in
/// small: a pump dispatches the connections' work, then Qt's events, then new work; new work nests
/// only below a bound and not inside a pump's events; a failure is a report held open in a loop of
/// its own, as a box is, until the test's answer closes it (at once by default).
class TSocketTestHost final : public TSocketHost {
public:
    using Close = std::function<void()>;
    using Answer = std::function<void(const Close& close)>;
    static constexpr int kNestingBound = 64;

    TSocketTestHost();
    ~TSocketTestHost();
    TSocketTestHost(const TSocketTestHost&) = delete;
    TSocketTestHost& operator=(const TSocketTestHost&) = delete;

    /// The host of the running test.
    static TSocketTestHost& Current() { return *current_; }

    /// Handles every message waiting now, in the order of the program's pumps, and returns.
    void Pump();
    /// Starts a case afresh: no reports seen, and `answer` (or closing at once) for those to come.
    void Reset(Answer answer = {});
    /// The messages of the reports opened so far, in order.
    const QStringList& Texts() const { return texts_; }
    /// The most reports that were open at once.
    int MostOpen() const { return mostOpen_; }

    bool MayNest() const override;
    bool ReportFailure(std::exception_ptr failure) noexcept override;
    void AddMessageSource(TMessageSource* source) override;
    void RemoveMessageSource(TMessageSource* source) override;

private:
    void Dispatch(void (TMessageSource::*dispatch)());
    void HoldOpen();

    static inline TSocketTestHost* current_ = nullptr;
    std::vector<TMessageSource*> sources_;
    Answer answer_;
    QStringList texts_;
    int depth_ = 0;
    int inputDepth_ = -1; // the depth whose pump is handling Qt's events, if any
    int open_ = 0;
    int mostOpen_ = 0;
};

/// A Qt Test main on a QCoreApplication with the test host: no Gui is linked or needed.
#define VANTREL_SOCKET_TEST_MAIN(TestObject)                                                                 \
    int main(int argc, char* argv[]) {                                                                       \
        QCoreApplication core(argc, argv);                                                                   \
        TSocketTestHost host;                                                                                \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
