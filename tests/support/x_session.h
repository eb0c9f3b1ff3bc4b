// The real program in a window of its own: an X server of its own (Xvfb) runs one shell line
// with MORZ_SCREEN=window; the test types keys with xdotool and reads the screen back from a
// screenshot of the window, each cell matched against the font's own bitmaps. The same calls as
// TmuxSession, so that one script drives either.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Why Xvfb, xdotool and xwd cannot be used here, or "" when they can.
std::string x_problem();

// A screenshot: 0xRRGGBB pixels row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The text screen in a screenshot of the window: the scale that fits, and where it starts.
struct ScreenLayout {
    int scale = 1, left = 0, top = 0, rows = 0;
};
ScreenLayout layout_of(const Image& shot, int rows = 0);  // rows 0: as many as fit
// The screen in a screenshot as text, as XSession::capture reads it ("" when it is too small).
std::string screen_text(const Image& shot);
// The X id of the trainer's window on display (named "morz" or "morz: ..."), waiting for it up
// to seconds; "" when there is none.
std::string trainer_window(const std::string& display, int seconds);
// A screenshot of the window with that X id on display, through the XWD file at path.
Image window_screenshot(const std::string& display, const std::string& window, const std::string& path);

class XSession {
public:
    // Runs program_line ("@DIR@" standing for the session's directory) on an X screen of
    // width x height. Its standard error goes to the file "stderr", its exit status to
    // "status".
    XSession(std::string program_line, int width = 1280, int height = 800);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // The window is there and has the keyboard; the calls below wait for it themselves.
    bool window_open(int seconds = 30);
    Image screenshot();                  // of the window
    // The screen as text, row by row, code page 437 as UTF-8, trailing blanks dropped; a cell
    // that matches no glyph (the cursor over a character) reads as "?".
    std::string capture();
    // Key names as tmux knows them (Enter, Escape, BTab, Up, F1, C-x, M-x, a, 3), blank-separated.
    void keys_one_by_one(const std::string& keys, int pause_ms = 60);
    void keys(const std::string& keys) { keys_one_by_one(keys); }
    void xdotool(const std::string& args);  // a raw xdotool command on the session's display
    std::string title();                    // the window's title
    bool wait_for(const std::function<bool(const std::string&)>& pred, int seconds = 10);
    bool wait_shows(const std::string& text, int seconds = 10);
    bool wait_exit(int seconds = 10);  // the program ended
    std::string file(const std::string& name) const;
    const std::string& dir() const { return dir_; }
    const std::string& display() const { return display_; }
    const std::string& window() const { return window_; }  // its X id, once open

private:
    std::string dir_;
    std::string display_;
    std::string window_;  // the window's X id
};
