#pragma once

/// What the socket layer spends on clients that took the whole file and talk on without closing:
/// each talk is read and thrown away by the lingering close, which should spend the same on it
/// however many others linger beside its client.
struct TTalkCost {
    long talks = 0;
    double cpuMicrosecondsPerTalk = 0; // of this thread, which serves
};

/// Serves a small file to `talkers` loopback clients on another thread, which then send talks of a
/// few bytes, round by round, at `talksPerSecond` in all for `seconds`, well within the quiet and
/// stall limits, and this thread's CPU meanwhile per talk sent.
TTalkCost MeasureLingeringTalkers(int talkers, int talksPerSecond, double seconds);
