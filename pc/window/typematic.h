// Key repeat as the PC keyboard's typematic does it at its power-on setting: the key pressed
// last repeats while it is held, first after 500 ms, then 10.9 times a second. Letting go of
// it, or of any key, stops nothing else: only the key pressed last ever repeats.
#pragma once
#include <chrono>
#include <optional>

namespace pc {

class Typematic {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kDelay{500};
    static constexpr std::chrono::microseconds kPeriod{91743};  // 1 / 10.9 s

    void press(int key, Clock::time_point t) {
        key_ = key;
        due_ = t + kDelay;
    }
    void release(int key) {
        if (key == key_) key_.reset();
    }
    void stop() { key_.reset(); }

    // The key to repeat when its time has come by t, else none. A caller that comes late
    // (a stalled host) gets one repeat, not a burst of the ones it missed.
    std::optional<int> repeat_due(Clock::time_point t) {
        if (!key_ || t < due_) return std::nullopt;
        due_ += kPeriod;
        if (due_ <= t) due_ = t + kPeriod;
        return key_;
    }
    // When the next repeat is due, if a key is held.
    std::optional<Clock::time_point> next_due() const {
        if (!key_) return std::nullopt;
        return due_;
    }

private:
    std::optional<int> key_;
    Clock::time_point due_{};
};

}  // namespace pc
