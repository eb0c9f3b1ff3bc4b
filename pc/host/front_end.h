// The host's screen and keyboard: what shows video memory and feeds the keyboard buffer. Two
// front ends exist, the terminal (pc/terminal) and a window of its own (pc/window), chosen by
// MORZ_SCREEN.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "pc/regs.h"

namespace pc {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Calls from the machine, on the program's thread.
    virtual void console_write(const char* s, size_t n) = 0;
    virtual void video_call(const Regs& in, const std::function<void()>& op) = 0;  // int 10h
    virtual void need_screen() = 0;  // ends the program when there is no usable screen
    // The machine saw the screen change (it looks when the program idles, at most every 2 ms,
    // and before it blocks for a key): what the program drew may be shown now. A front end may
    // look by itself too, but seldom.
    virtual void screen_changed() {}
    // The processor the machine now keeps to. A front end may keep its threads that show the
    // screen and read the keys to it too, so that the wake-ups between them and the machine need
    // no call across processors (the terminal's two threads and the window's one do).
    virtual void keep_to_cpu(int cpu) { (void)cpu; }
    // The title of the terminal or the window (text without control bytes).
    virtual void set_title(const std::string& title) { (void)title; }
    virtual void shutdown() = 0;     // safe to repeat
};

enum class ScreenKind { terminal, window, unknown };

// MORZ_SCREEN: unset or "terminal", "window"; anything else is unknown.
ScreenKind screen_kind_from_env(const char* value);
// MORZ_ROWS for the window: unset (25) or 25, 43, 50 rows; 0 for any other value.
int window_rows_from_env(const char* value);

}  // namespace pc
