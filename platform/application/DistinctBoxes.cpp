#include "DistinctBoxes.h"

namespace {

/// Marks a text open while its box is on screen, and notes when it closed, also when showing throws.
class TOpenText {
public:
    TOpenText(std::set<QString>& open, std::map<QString, TDistinctBoxes::Clock::time_point>& closedAt,
              const QString& text)
        : open_(open), closedAt_(closedAt), text_(open.insert(text).first) {}
    ~TOpenText() {
        closedAt_[*text_] = TDistinctBoxes::Clock::now();
        open_.erase(text_);
    }
    TOpenText(const TOpenText&) = delete;
    TOpenText& operator=(const TOpenText&) = delete;

private:
    std::set<QString>& open_;
    std::map<QString, TDistinctBoxes::Clock::time_point>& closedAt_;
    std::set<QString>::iterator text_;
};

} // namespace

TDistinctBoxes::TOutcome TDistinctBoxes::Show(const QString& text, const std::function<void()>& show) {
    ForgetQuietOnes(Clock::now());
    if (open_.contains(text)) return TOutcome::AlreadyOpen;
    if (closedAt_.contains(text)) return TOutcome::Quiet;
    const TOpenText opened(open_, closedAt_, text);
    show();
    return TOutcome::Shown;
}

// Only texts within their quiet time are kept, so that failures with ever new texts take no memory.
void TDistinctBoxes::ForgetQuietOnes(Clock::time_point now) {
    std::erase_if(closedAt_, [this, now](const auto& closed) { return now - closed.second >= quietTime_; });
}
