// The trainer's window as text, for the measuring tools that drive it: finds the window named
// "morz" on the X display that DISPLAY names and prints its screen row by row, as the window
// tests read it. Status 1 when there is no such window or it shows no screen.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/x_session.h"

int main() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0) {
        std::fprintf(stderr, "window_text: DISPLAY is not set\n");
        return 2;
    }
    std::string id = trainer_window(display, 1);
    if (id.empty()) return 1;
    char path[] = "/tmp/window_text.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return 2;
    close(fd);
    std::string text = screen_text(window_screenshot(display, id, path));
    unlink(path);
    if (text.empty()) return 1;
    std::fputs(text.c_str(), stdout);
    return 0;
}
