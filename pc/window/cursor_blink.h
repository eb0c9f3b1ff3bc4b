// When the window's cursor is drawn. It blinks as the VGA's does (cell_painter.h), starting on,
// from the last key, cursor move or focus gained, for 10 s; then it stays on until the next, as
// desktop text fields do (so that a window left alone repaints nothing). Without the keyboard's
// focus it stays on too.
#pragma once
#include <chrono>
#include <optional>

#include "pc/window/cell_painter.h"

namespace pc {

class CursorBlink {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kHalf{kCursorBlinkHalfMs};
    static constexpr std::chrono::seconds kBlinkFor{10};

    explicit CursorBlink(Clock::time_point t) : since_(t) {}

    // A key, the cursor moved, or the focus came back: blinking starts again, on.
    void restart(Clock::time_point t) { since_ = t; }
    void set_focus(bool focused, Clock::time_point t) {
        if (focused && !focused_) since_ = t;
        focused_ = focused;
    }

    bool on(Clock::time_point t) const {
        if (!blinking(t)) return true;
        return ((t - since_) / kHalf) % 2 == 0;
    }
    // The next moment after t at which on() changes; none while it cannot change by itself.
    std::optional<Clock::time_point> next_change(Clock::time_point t) const {
        if (!blinking(t)) return std::nullopt;
        auto next = since_ + ((t - since_) / kHalf + 1) * kHalf;
        if (next >= since_ + kBlinkFor && on(t)) return std::nullopt;  // on to the end, and stays on
        return std::min(next, since_ + kBlinkFor);
    }

private:
    bool blinking(Clock::time_point t) const { return focused_ && t >= since_ && t < since_ + kBlinkFor; }

    Clock::time_point since_;
    bool focused_ = true;
};

}  // namespace pc
