#include "SocketTestHost.h"

#include "FailureMessage.h"

#include <QEventLoop>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>

TSocketTestHost::TSocketTestHost() {
    current_ = this;
    SocketHost = this;
}

TSocketTestHost::~TSocketTestHost() {
    SocketHost = nullptr;
    current_ = nullptr;
}

void TSocketTestHost::Pump() {
    const QScopedValueRollback level(depth_, depth_ + 1);
    Dispatch(&TMessageSource::DispatchPending);
    {
        const QScopedValueRollback input(inputDepth_, depth_);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    Dispatch(&TMessageSource::DispatchArrivals);
}

void TSocketTestHost::Reset(Answer answer) {
    answer_ = std::move(answer);
    texts_.clear();
    mostOpen_ = 0;
}

bool TSocketTestHost::MayNest() const {
    return depth_ < kNestingBound && inputDepth_ != depth_;
}

bool TSocketTestHost::ReportFailure(std::exception_ptr failure) noexcept {
    const std::optional<QString> message = FailureMessage(failure);
    if (!message) return false;
    texts_ << *message;
    HoldOpen();
    return true;
}

/// Runs a loop of the report's own, as a box does, until the answer closes it.
void TSocketTestHost::HoldOpen() {
    const QScopedValueRollback level(depth_, depth_ + 1);
    const QScopedValueRollback open(open_, open_ + 1);
    mostOpen_ = std::max(mostOpen_, open_);
    QEventLoop loop;
    const Close close = [report = QPointer<QEventLoop>(&loop)] {
        if (report) report->quit();
    };
    QTimer::singleShot(0, &loop, [&] {
        if (answer_) answer_(close);
        // A check that failed in the answer left it before closing: the case fails now, not at its limit.
        if (!answer_ || QTest::currentTestFailed()) close();
    });
    loop.exec();
}

void TSocketTestHost::Dispatch(void (TMessageSource::*dispatch)()) {
    const auto sources = sources_; // a source may be removed by what it dispatches
    for (TMessageSource* source : sources)
        if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) (source->*dispatch)();
}

void TSocketTestHost::AddMessageSource(TMessageSource* source) {
    sources_.push_back(source);
}

void TSocketTestHost::RemoveMessageSource(TMessageSource* source) {
    std::erase(sources_, source);
}
