// The host's screen and keyboard: what shows video memory and feeds the keyboard buffer. Two
// front ends exist, the terminal (pc/terminal) and a window of its own (pc/window), chosen by
// MORZ_SCREEN.
#pragma once
#include <cstddef>
#include <functional>

#include "pc/regs.h"

namespace pc {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Calls from the machine, on the program's thread.
    virtual void console_write(const char* s, size_t n) = 0;
    virtual void video_call(const Regs& in, const std::function<void()>& op) = 0;  // int 10h
    virtual void need_screen() = 0;  // ends the program when there is no usable screen
    // The program idles, or is about to block for a key: what it drew may be shown now. Cheap
    // when nothing changed; the front end looks by itself too, but seldom.
    virtual void program_idle(bool blocking) { (void)blocking; }
    virtual void shutdown() = 0;     // safe to repeat
};

enum class ScreenKind { terminal, window, unknown };

// MORZ_SCREEN: unset or "terminal", "window"; anything else is unknown.
ScreenKind screen_kind_from_env(const char* value);
// MORZ_ROWS for the window: 25, 43 or 50 rows; unset or any other value gives 25.
int window_rows_from_env(const char* value);

}  // namespace pc
