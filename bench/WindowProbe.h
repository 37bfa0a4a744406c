#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

struct xcb_connection_t;

/// How a window of another program answers, seen from a connection of our own to its X server
/// ($DISPLAY): a _NET_WM_PING client message, which a responsive window sends back to the root
/// window at once, and an expose (ClearArea with exposures), which it answers by putting its pixels
/// on the screen again, seen through the damage extension. One probe at a time, pings and exposes
/// in turn, each timed from its request to its answer.
class TWindowProbe {
public:
    using Clock = std::chrono::steady_clock;
    enum class TKind { Ping, Expose };
    struct TAnswer {
        TKind kind;
        Clock::time_point sentAt;
        double seconds; // to the answer; kGiveUp when none came
        bool answered;
    };
    static constexpr double kGiveUp = 2.0;

    /// Watches `window`; Valid() is false when the display or the damage extension is missing.
    explicit TWindowProbe(uint32_t window);
    ~TWindowProbe();
    TWindowProbe(const TWindowProbe&) = delete;
    TWindowProbe& operator=(const TWindowProbe&) = delete;

    bool Valid() const { return valid_; }
    /// Probes on a thread of its own until Stop, waiting `gap` after each answer.
    void Start(std::chrono::milliseconds gap);
    /// Stops probing; every answer since Start.
    std::vector<TAnswer> Stop();

private:
    void Probe(std::chrono::milliseconds gap);
    TAnswer Ping();
    TAnswer Expose();
    void Sync();
    /// Waits up to kGiveUp from `sentAt` for an event that `matches`; the time it took.
    template <typename Matches> TAnswer AwaitAnswer(TKind kind, Clock::time_point sentAt, Matches matches);

    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0, root_ = 0, damage_ = 0;
    uint32_t protocols_ = 0, ping_ = 0;
    uint8_t damageEvent_ = 0;
    uint32_t serial_ = 0;
    bool valid_ = false;
    std::atomic<bool> stop_{false};
    std::thread prober_;
    std::vector<TAnswer> answers_;
};
