// A window of its own as the PC's display and keyboard, through SDL2 (MORZ_SCREEN=window).
//
// Display. A thread of its own opens the window and looks at video memory when the machine saw
// it change (it looks when the program idles, at most every 2 ms), at each blink phase that the
// screen shows (the cursor's blinking stops 10 s after the last key or cursor move, and without
// the focus: cursor_blink.h), and after a change of the window; otherwise it sleeps. The cells
// that look different from what the window shows (a new character or attribute, the cursor
// moved, a blink phase) are painted with the 8 x 16 VGA font in the 16 colours and only those
// rectangles go to the screen. Once the machine keeps to one processor, the thread keeps to it
// too. The text screen is scaled by the largest
// whole number that fits the window, centred, with black around it; the window can be resized,
// and Alt+Enter switches full screen on and off (the keyboard is grabbed while it is on, so
// that the desktop's shortcuts reach the trainer).
//
// Keyboard. SDL's key positions become the BIOS key words (pc_keyboard.h) put into the
// machine's keyboard buffer, and the shift flags the BIOS reports are those held now. Keys
// repeat as the PC's typematic does (the desktop's own repeat is not used).
//
// Console text goes onto the text screen as the BIOS teletype puts it (as on the PC) and to
// standard output as plain lines. Closing the window ends the program at once (SIGTERM), as
// closing its terminal would; what was not saved is lost, as there. Without a display (neither DISPLAY nor WAYLAND_DISPLAY, or one SDL cannot open)
// the program ends at the start with one line on standard error and status 1. The window's title
// is the one the machine gives it ("morz: UNTITLED.TXT"), "morz" until then.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "pc/host/front_end.h"

namespace pc {

class HostMachine;

class Window : public FrontEnd {
public:
    explicit Window(HostMachine& machine);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void console_write(const char* s, size_t n) override;
    void video_call(const Regs&, const std::function<void()>& op) override { op(); }
    void need_screen() override {}
    void screen_changed() override;
    void keep_to_cpu(int cpu) override;
    void set_title(const std::string& title) override;
    void shutdown() override;

private:
    struct Impl;
    HostMachine& machine_;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    std::once_flag shut_;
};

}  // namespace pc
