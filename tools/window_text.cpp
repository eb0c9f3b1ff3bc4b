// The trainer's window as text, for the measuring tools that drive it: finds the window named
// "morz" on the X display that DISPLAY names and prints its screen row by row, as the window
// tests read it. Status 1 when there is no such window or it shows no screen.
// window_text --id: waits up to 10 s for the window and prints its X id instead.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/x_session.h"

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0) {
        std::fprintf(stderr, "window_text: DISPLAY is not set\n");
        return 2;
    }
    bool id_only = argc > 1 && std::string(argv[1]) == "--id";
    std::string id = trainer_window(display, id_only ? 10 : 1);
    if (id.empty()) return 1;
    if (id_only) {
        std::printf("%s\n", id.c_str());
        return 0;
    }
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
