#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <set>

/// Keeps one failure that repeats from burying the user in boxes: at most one box per distinct text
/// is open, and once it is closed the same text shows again only after a quiet time (kQuietTime in
/// the program). Different texts still get boxes of their own, nested. What a kept-back box would
/// have said is dropped: the failure itself has been handled by its caller all the same.
class TDistinctBoxes {
public:
    using Clock = std::chrono::steady_clock;

    /// Long enough to close a box, reach Stop or the close button and press it, also when the click
    /// then waits out a connection's one-second pause; short enough that a failure that lasts is
    /// shown again while the user still looks.
    static constexpr std::chrono::milliseconds kQuietTime{3000};

    explicit TDistinctBoxes(std::chrono::milliseconds quietTime = kQuietTime) : quietTime_(quietTime) {}

    enum class TOutcome {
        Shown,       // `show` ran: the box was opened and has been closed
        AlreadyOpen, // a box with this text is open now
        Quiet,       // a box with this text was closed less than the quiet time ago
    };

    /// Runs `show`, which opens the box with `text` and returns once it is closed, unless the rule
    /// keeps the box back. Re-entrant: `show` runs a modal loop in which other boxes are asked for.
    TOutcome Show(const QString& text, const std::function<void()>& show);

    /// Ends every quiet time now, as if the program had just started; the boxes open stay counted.
    void ForgetClosed() { closedAt_.clear(); }

private:
    void ForgetQuietOnes(Clock::time_point now);

    std::chrono::milliseconds quietTime_;
    std::set<QString> open_;
    std::map<QString, Clock::time_point> closedAt_; // only texts still within their quiet time
};
