/*
 * Times single appends to the logs of two real windows, one filled beforehand and one not. Each
 * sample adds a line and then runs the pending events, so the layout and painting it causes fall
 * inside the measured time. Samples alternate between the windows and are compared both as medians
 * and pair by pair.
 */
#include "LogAppend.h"

#include "Memo.h"
#include "ReferenceServers.h"
#include "fVantrelSrv.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString kTexts[] = {QStringLiteral("Connection from localhost - 127.0.0.1"),
                          QStringLiteral("Sending data to localhost - 127.0.0.1"),
                          QStringLiteral("Disconnected from localhost - 127.0.0.1")};

void AddLine(TMemo& log) {
    // The line count picks the text, so the three take turns: with 4 lines present, 4 % 3 = 1
    // gives the second.
    log.Lines().Add(kTexts[log.Lines().Count() % 3]);
}

/// One line added and the events it causes handled, as the program's next pump does.
double AppendSeconds(TMemo& log) {
    const Clock::time_point start = Clock::now();
    AddLine(log);
    QCoreApplication::processEvents();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::unique_ptr<TForm1> ShownForm(int left) {
    auto form = std::make_unique<TForm1>();
    form->move(left, 0);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
    return form;
}

} // namespace

TAppendCost MeasureLogAppend(int lines, int samples) {
    TAppendCost cost;
    const auto full = ShownForm(0);
    const Clock::time_point start = Clock::now();
    // No events run between these lines; the single call after the loop handles what they caused.
    while (full->mmStatus->Lines().Count() < lines)
        AddLine(*full->mmStatus);
    QCoreApplication::processEvents();
    cost.fillSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    // Placed 10 pixels to the right of the full window's frame, so that neither covers the other.
    const auto empty = ShownForm(full->frameGeometry().right() + 10);
    std::vector<double> emptySeconds, fullSeconds;
    for (int i = 0; i < samples; ++i) {
        emptySeconds.push_back(AppendSeconds(*empty->mmStatus));
        fullSeconds.push_back(AppendSeconds(*full->mmStatus));
    }
    cost.emptySeconds = Median(emptySeconds);
    cost.fullSeconds = Median(fullSeconds);
    cost.ratio = MedianRatio(fullSeconds, emptySeconds);
    return cost;
}
