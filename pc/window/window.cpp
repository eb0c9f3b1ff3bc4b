#include "pc/window/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host/host_machine.h"
#include "pc/visible_text.h"
#include "pc/pc.h"
#include "pc/terminal/teletype.h"
#include "pc/thread_cpu.h"
#include "pc/window/cell_painter.h"
#include "pc/window/cursor_blink.h"
#include "pc/window/pc_keyboard.h"
#include "pc/window/typematic.h"
#include "pc/window/vga_font.h"

namespace pc {

namespace {

// A deadly signal (the window closed, a kill) during a save leaves no scratch file behind; the
// signal then takes its course.
void on_signal(int sig) {
    pc::file_replacement_cleanup_from_signal();
    raise(sig);
}

void install_signal_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);  // standard output may be a pipe nobody reads any more
}

using Clock = std::chrono::steady_clock;
constexpr int kCellWidth = kGlyphWidth;
constexpr int kCellHeight = kGlyphHeight;

uint8_t load(const uint8_t* p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }

}  // namespace

struct Window::Impl {
    HostMachine& machine;
    int rows;
    std::atomic<bool> stop{false};
    Uint32 wake_event = 0;  // the program drew (or the window is to close)
    bool look_now = false;

    SDL_Window* window = nullptr;
    SDL_Surface* canvas = nullptr;  // the window's size, in its pixel format
    uint32_t palette[16] = {};
    int scale = 1, left = 0, top = 0;
    bool layout_changed = true;
    bool fullscreen = false;
    std::vector<CellLook> shown;
    std::vector<uint8_t> seen;  // video memory, cursor, mode and blink phases at the last look
    std::vector<uint8_t> now_seen;
    Clock::time_point start = Clock::now();
    CursorBlink blink{start};
    uint8_t cursor_bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // position and shape at the last look
    bool cursor_shown = false;  // on the screen at the last look, so that its phases matter
    bool chars_blink = false;   // some cell blinks at the last look
    std::atomic<int> machine_cpu{-1};  // the processor the machine keeps to, -1 none
    int kept_cpu = -1;                 // the one this thread keeps to (-2: it cannot)
    PcKeyboard keyboard;
    Typematic typematic;
    std::mutex title_mu;
    std::string title;  // to be shown, set by the program's thread
    bool title_pending = false;

    // Where the display's connection can be waited on (X11), the machine wakes the thread through
    // an event counter beside it, not through the display server; -1: SDL's wake event instead.
    int display_fd = -1;
    int wake_fd = -1;

    Impl(HostMachine& m, int r) : machine(m), rows(r) {}
    ~Impl() {
        if (wake_fd >= 0) ::close(wake_fd);
    }

    std::string open();
    void run();
    void close();
    void handle(const SDL_Event& ev);
    void key_down(SDL_Scancode key);
    void push(uint16_t word) { machine.keyboard().push(word, keyboard.shift_flags()); }
    void sync_locks();
    void relayout();
    void present();
    std::optional<Clock::time_point> next_phase(Clock::time_point now) const;
    void follow_machine_cpu();
    void wait(int ms);
    void wake();
};

std::string Window::Impl::open() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x == nullptr || *x == 0) && (wayland == nullptr || *wayland == 0)) {
        return "no display for the window: neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");       // signals keep their own meaning
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // a trainer is no reason to keep it off
    // The window's surface straight through the display's own shared-memory images: a GL
    // renderer in between would cost more than all the drawing (and a software GL, threads).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only a real display will do: SDL's offscreen and dummy drivers would run unseen.
    std::string error;
    bool opened = false;
    for (const char* driver : {"x11", "wayland"}) {
        const char* display = std::string_view(driver) == "x11" ? x : wayland;
        if (display == nullptr || *display == 0) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            opened = true;
            break;
        }
        if (!error.empty()) error += "; ";
        error += SDL_GetError();
    }
    if (!opened) return "cannot open the display for the window: " + error;
    wake_event = SDL_RegisterEvents(1);
    int scale_now = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        scale_now = std::max(1, std::min(usable.w / (80 * kCellWidth), usable.h / (rows * kCellHeight)));
    }
    window = SDL_CreateWindow("morz", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 80 * kCellWidth * scale_now,
                              rows * kCellHeight * scale_now, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        std::string err = std::string("cannot open the window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return err;
    }
    SDL_SetWindowMinimumSize(window, 80 * kCellWidth, rows * kCellHeight);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_fd >= 0) display_fd = ConnectionNumber(info.info.x11.display);
    }
    SDL_StopTextInput();  // keys come as positions; no input method in between
    sync_locks();
    return "";
}

void Window::Impl::close() {
    if (canvas) SDL_FreeSurface(canvas);
    canvas = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::Impl::sync_locks() {
    SDL_Keymod mod = SDL_GetModState();
    keyboard.set_locks((mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0, (mod & KMOD_SCROLL) != 0);
    machine.keyboard().set_live_shift(keyboard.shift_flags());
}

void Window::Impl::key_down(SDL_Scancode key) {
    bool alt = (keyboard.shift_flags() & kShiftAlt) != 0;
    if (alt && (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER)) {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_SetWindowKeyboardGrab(window, fullscreen ? SDL_TRUE : SDL_FALSE);
        layout_changed = true;
        return;
    }
    if (auto word = keyboard.press(key)) push(*word);
    blink.restart(Clock::now());
    if (PcKeyboard::repeats(key)) typematic.press(key, Clock::now());
}

void Window::Impl::handle(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_KEYDOWN:
        if (!ev.key.repeat) key_down(ev.key.keysym.scancode);  // repeats are the typematic's
        break;
    case SDL_KEYUP:
        if (auto word = keyboard.release(ev.key.keysym.scancode)) push(*word);
        typematic.release(ev.key.keysym.scancode);
        break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_EXPOSED:
            layout_changed = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            keyboard.release_all();
            sync_locks();
            blink.set_focus(true, Clock::now());
            look_now = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            keyboard.release_all();
            typematic.stop();
            blink.set_focus(false, Clock::now());
            look_now = true;
            break;
        default: break;
        }
        break;
    case SDL_QUIT:
        kill(getpid(), SIGTERM);  // ends the program as closing its terminal would
        break;
    default:
        if (ev.type == wake_event) look_now = true;
        break;
    }
    machine.keyboard().set_live_shift(keyboard.shift_flags());
}

// The window's surface changed (size, full screen, exposure): a new canvas, the scale that
// fits, and every cell painted again.
void Window::Impl::relayout() {
    layout_changed = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    if (canvas) SDL_FreeSurface(canvas);
    Uint32 format = surface->format->BytesPerPixel == 4 ? surface->format->format : Uint32(SDL_PIXELFORMAT_XRGB8888);
    canvas = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, format);
    if (canvas == nullptr) return;
    SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_NONE);
    for (int i = 0; i < 16; ++i) {
        uint32_t c = kVgaColours[i];
        palette[i] = SDL_MapRGB(canvas->format, Uint8(c >> 16), Uint8(c >> 8), Uint8(c));
    }
    SDL_FillRect(canvas, nullptr, palette[0]);
    int width = 80 * kCellWidth, height = rows * kCellHeight;
    scale = std::max(1, std::min(surface->w / width, surface->h / height));
    left = std::max(0, (surface->w - width * scale) / 2);
    top = std::max(0, (surface->h - height * scale) / 2);
    shown.clear();
}

void Window::Impl::present() {
    if (layout_changed) relayout();
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (canvas == nullptr || surface == nullptr) return;
    bool all = shown.empty();
    if (all) shown.assign(size_t(rows) * 80, CellLook{});

    const uint8_t* mem = machine.memory().at(0);
    const uint8_t* video = mem + kVideoLinear;
    Clock::time_point now = Clock::now();
    // A cursor moved or reshaped blinks afresh from on.
    bool cursor_moved = false;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = load(mem + (i < 2 ? kBdaCursorPos + uint32_t(i) : kBdaCursorShape + uint32_t(i - 2)));
        cursor_moved |= b != cursor_bytes[i];
        cursor_bytes[i] = b;
    }
    if (cursor_moved) blink.restart(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    bool cursor_phase = blink.on(now);
    bool blink_phase = (ms / kCharBlinkHalfMs) % 2 == 0;
    bool blink_enabled = (load(mem + kBdaModeControl) & 0x20) != 0;
    int cursor_col = cursor_bytes[0], cursor_row = cursor_bytes[1];
    auto shape = cursor_lines(cursor_bytes[3], cursor_bytes[2]);

    // Most looks find nothing new: one comparison of the bytes that decide the picture.
    now_seen.resize(size_t(rows) * 160);
    for (size_t i = 0; i < now_seen.size(); ++i) now_seen[i] = load(video + i);
    for (uint32_t at : {kBdaCursorPos, kBdaCursorPos + 1, kBdaCursorShape, kBdaCursorShape + 1, kBdaModeControl})
        now_seen.push_back(load(mem + at));
    now_seen.push_back(uint8_t(cursor_phase << 1 | blink_phase));
    if (!all && now_seen == seen) return;
    seen.swap(now_seen);

    cursor_shown = shape && cursor_row < rows && cursor_col < 80;
    chars_blink = false;
    std::vector<SDL_Rect> rects;
    if (SDL_MUSTLOCK(canvas)) SDL_LockSurface(canvas);
    auto* pixels = static_cast<uint32_t*>(canvas->pixels);
    int pitch = canvas->pitch / 4;
    for (int row = 0; row < rows; ++row) {
        int first = -1, last = -1;
        for (int col = 0; col < 80; ++col) {
            size_t i = size_t(row * 80 + col);
            uint8_t ch = load(video + i * 2), attr = load(video + i * 2 + 1);
            bool blinks = blink_enabled && (attr & 0x80);  // only such a cell changes with the phase
            chars_blink |= blinks;
            CellLook look{ch, attr, blink_enabled, !blinks || blink_phase, std::nullopt};
            if (shape && cursor_phase && row == cursor_row && col == cursor_col) look.cursor = shape;
            if (!all && look == shown[i]) continue;
            shown[i] = look;
            int x = left + col * kCellWidth * scale, y = top + row * kCellHeight * scale;
            if (x + kCellWidth * scale > canvas->w || y + kCellHeight * scale > canvas->h) continue;
            paint_cell(pixels + y * pitch + x, pitch, scale, look, palette);
            if (first < 0) first = col;
            last = col;
        }
        if (first >= 0) {
            rects.push_back({left + first * kCellWidth * scale, top + row * kCellHeight * scale,
                             (last - first + 1) * kCellWidth * scale, kCellHeight * scale});
        }
    }
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    if (all) {
        SDL_BlitSurface(canvas, nullptr, surface, nullptr);
        SDL_UpdateWindowSurface(window);
        return;
    }
    if (rects.empty()) return;
    for (SDL_Rect& r : rects) {
        SDL_Rect to = r;
        SDL_BlitSurface(canvas, &r, surface, &to);
    }
    SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rects.size()));
}

// The next change of a phase the screen shows: the cursor's, the blinking characters'.
std::optional<Clock::time_point> Window::Impl::next_phase(Clock::time_point now) const {
    std::optional<Clock::time_point> next;
    if (cursor_shown) next = blink.next_change(now);
    if (chars_blink) {
        long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
        auto chars = start + std::chrono::milliseconds((ms / kCharBlinkHalfMs + 1) * kCharBlinkHalfMs);
        if (!next || chars < *next) next = chars;
    }
    return next;
}

// The window's thread keeps to the machine's processor once it keeps to one, as the terminal's
// threads do: the looks the machine wakes it for and the keys it wakes the machine with then
// cross no processors.
void Window::Impl::follow_machine_cpu() {
    int cpu = machine_cpu.load();
    if (cpu >= 0 && cpu != kept_cpu && kept_cpu != -2) kept_cpu = keep_thread_to_cpu(cpu) ? cpu : -2;
}

// Sleeps until an event comes or ms have passed (-1: until an event), and handles the events.
void Window::Impl::wait(int ms) {
    SDL_Event ev;
    if (wake_fd < 0) {
        if (SDL_WaitEventTimeout(&ev, ms)) {
            handle(ev);
            while (SDL_PollEvent(&ev)) handle(ev);
        }
        return;
    }
    // Nothing may wait in the display's queue unseen (the last look's reply may have brought
    // events in): those are handled first, and then the sleep is skipped, since they may ask for
    // a look or move a deadline (a key's repeat, the cursor's phase).
    bool handled = false;
    while (SDL_PollEvent(&ev)) {
        handle(ev);
        handled = true;
    }
    if (handled || look_now || layout_changed) ms = 0;
    pollfd fds[2] = {{display_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    if (poll(fds, 2, ms) > 0 && (fds[1].revents & POLLIN)) {
        uint64_t n;
        if (read(wake_fd, &n, sizeof n) == sizeof n) look_now = true;
    }
    while (SDL_PollEvent(&ev)) handle(ev);
}

// The machine drew, or the thread is to end.
void Window::Impl::wake() {
    if (wake_fd >= 0) {
        uint64_t one = 1;
        if (write(wake_fd, &one, sizeof one) == sizeof one) return;
    }
    if (wake_event == 0 || wake_event == Uint32(-1)) return;
    SDL_Event ev{};
    ev.type = wake_event;
    SDL_PushEvent(&ev);
}

// Looks when the machine wakes it, when a phase the screen shows changes, and after a change of
// the window; else it sleeps until an event comes.
void Window::Impl::run() {
    std::optional<Clock::time_point> phase;
    bool first = true;
    while (!stop.load()) {
        Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> until = phase;
        if (auto due = typematic.next_due(); due && (!until || *due < *until)) until = due;
        int wait_ms = -1;  // until an event
        if (until) {
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
            wait_ms = int(std::clamp<long long>(ms, 0, INT_MAX));
        }
        if (first || look_now || layout_changed) wait_ms = 0;
        wait(wait_ms);
        follow_machine_cpu();
        {
            std::lock_guard<std::mutex> lock(title_mu);
            if (title_pending) SDL_SetWindowTitle(window, title.c_str());
            title_pending = false;
        }
        now = Clock::now();
        while (auto key = typematic.repeat_due(now)) {
            if (auto word = keyboard.press(SDL_Scancode(*key))) push(*word);
            blink.restart(now);
        }
        if (first || look_now || layout_changed || (phase && now >= *phase)) {
            present();
            first = false;
            look_now = false;
            phase = next_phase(Clock::now());
        }
    }
}

Window::Window(HostMachine& machine) : machine_(machine), impl_(std::make_unique<Impl>(machine, machine.video().rows())) {
    install_signal_handlers();
    std::promise<std::string> opened;
    std::future<std::string> result = opened.get_future();
    thread_ = std::thread([this, &opened] {
        pthread_setname_np(pthread_self(), "morz-window");
        std::string err = impl_->open();
        opened.set_value(err);
        if (!err.empty()) return;
        impl_->run();
        impl_->close();
    });
    std::string err = result.get();
    if (!err.empty()) {
        thread_.join();
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, err.c_str());
        machine_.exit_program(1);
    }
    machine_.at_exit([this] { shutdown(); });
}

Window::~Window() { shutdown(); }

void Window::keep_to_cpu(int cpu) { impl_->machine_cpu.store(cpu); }

// Wakes the window's thread, which then looks at once.
void Window::screen_changed() { impl_->wake(); }

// Shown by the window's thread, which owns the window.
void Window::set_title(const std::string& title) {
    {
        std::lock_guard<std::mutex> lock(impl_->title_mu);
        impl_->title = title;
        impl_->title_pending = true;
    }
    screen_changed();
}

void Window::shutdown() {
    std::call_once(shut_, [this] {
        impl_->stop.store(true);
        impl_->wake();
        if (thread_.joinable()) thread_.join();
    });
}

void Window::console_write(const char* s, size_t n) {
    teletype_write(machine_.video(), machine_.memory(), s, n);
    std::string lines = visible_lines(std::string_view(s, n));
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);
}

}  // namespace pc
