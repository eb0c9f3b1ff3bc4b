#include "pc/terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cwchar>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "pc/host/guardian.h"
#include "pc/host/host_machine.h"
#include "pc/visible_text.h"
#include "pc/pc.h"
#include "pc/terminal/cp437.h"
#include "pc/terminal/key_decoder.h"
#include "pc/terminal/teletype.h"
#include "pc/terminal/wrap_text.h"
#include "pc/thread_cpu.h"
#include "pc/write_all.h"

// ncurses last: its macros (scroll, lines, columns...) would clash with the names above.
#define NCURSES_WIDECHAR 1
#include <ncursesw/ncurses.h>
#include <ncursesw/term.h>
#undef scroll
#undef lines
#undef columns

namespace pc {

namespace {

constexpr int kMinRows = 25;
constexpr int kMaxRows = 128;
constexpr auto kPresentEvery = std::chrono::milliseconds(10);  // before full screen; then only when woken
constexpr int kLoneEscMs = 25;
constexpr auto kSizeWait = std::chrono::milliseconds(500);  // for the terminal to take the size asked

// What a signal handler writes to put the terminal back: only async-signal-safe calls.
termios g_saved_termios;  // the modes the terminal had before the program started
bool g_have_termios = false;
char g_restore_seq[256];
std::atomic<size_t> g_restore_len{0};
std::atomic<bool> g_restored{true};
// What takes the terminal again after a job stop: the full screen's alternate screen, and
// modifyOtherKeys; the presenter then paints the whole screen anew.
char g_resume_seq[256];
std::atomic<size_t> g_resume_len{0};
std::atomic<bool> g_redraw{false};
// Where a signal asks the terminal to look again (a resize, the end of a job stop): the write end
// of a pipe the key reader watches; -1 before the terminal is set up and after its end.
std::atomic<int> g_look_fd{-1};
// The presenter is to ask the terminal's size at its next look: a resize came since it last did
// (true at the start: it has not asked yet).
std::atomic<bool> g_ask_size{true};

void ask_for_look_from_signal() {
    int fd = g_look_fd.load();
    if (fd >= 0) {
        char byte = 'x';
        ssize_t ignored = write(fd, &byte, 1);  // a full pipe has a look waiting already
        (void)ignored;
    }
}

void on_resize(int) {
    int saved_errno = errno;
    g_ask_size.store(true);
    ask_for_look_from_signal();
    errno = saved_errno;
}

constexpr const char kModifyOtherKeysOn[] = "\033[>4;2m";
constexpr const char kModifyOtherKeysOff[] = "\033[>4m";
constexpr const char kCursorShapeDefault[] = "\033[0 q";
constexpr const char kCursorUnderline[] = "\033[4 q";
// The title stack of xterm, VTE and tmux: the terminal's titles saved before the first title
// of ours, and put back at every end.
constexpr const char kTitlePush[] = "\033[22;0t";
constexpr const char kTitlePop[] = "\033[23;0t";


std::string g_restore_base;     // what the restore sequence holds besides the title
std::string g_resume_base;      // what the resume sequence holds besides the title
std::string g_title_seq;        // the sequence of our latest title
bool g_title_pushed = false;    // the terminal's titles are on its stack

// base puts the terminal back as the shell had it (and its titles, once ours was shown);
// resume takes it again after a job stop (with our title).
void set_restore_sequence(const std::string& base, const std::string& resume) {
    g_restore_base = base;
    g_resume_base = resume;
    std::string seq = base + (g_title_pushed ? kTitlePop : "");
    size_t n = std::min(seq.size(), sizeof g_restore_seq);
    g_restore_len.store(0);
    std::memcpy(g_restore_seq, seq.data(), n);
    g_restore_len.store(n);
    guardian_set_restore_sequence(seq.data(), n);
    std::string again = resume + (g_title_pushed ? kTitlePush + g_title_seq : "");
    size_t r = std::min(again.size(), sizeof g_resume_seq);
    g_resume_len.store(0);
    std::memcpy(g_resume_seq, again.data(), r);
    g_resume_len.store(r);
}

void set_restored(bool restored) {
    g_restored.store(restored);
    guardian_set_pending(!restored);
}

void restore_from_signal() {
    if (g_restored.exchange(true)) return;
    write_all(STDOUT_FILENO, g_restore_seq, g_restore_len.load());
    if (g_have_termios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
    guardian_set_pending(false);
}

void on_signal(int sig) {
    int saved_errno = errno;
    restore_from_signal();
    pc::file_replacement_cleanup_from_signal();
    errno = saved_errno;
    raise(sig);  // the handler was reset to the default action: the signal takes its course
}

void on_stop(int sig);

void install_stop_handler() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
}

// A job stop (SIGTSTP): the terminal goes back to the modes it had before the program started
// (not those of the moment, which are the program's raw ones) and leaves the full screen; then
// the whole job stops, the guardian with it, so that the shell sees it stopped. On fg the
// program's modes and screen come back, and the presenter paints the screen anew.
void on_stop(int) {
    int saved_errno = errno;
    bool ours = !g_restored.load();
    termios program_modes{};
    bool have_modes = ours && g_have_termios && tcgetattr(STDIN_FILENO, &program_modes) == 0;
    if (ours) {
        write_all(STDOUT_FILENO, g_restore_seq, g_restore_len.load());
        if (g_have_termios) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_termios);
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, nullptr);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    kill(0, SIGTSTP);  // the job stops here, until SIGCONT
    install_stop_handler();
    if (ours && !g_restored.load()) {
        if (have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &program_modes);
        write_all(STDOUT_FILENO, g_resume_seq, g_resume_len.load());
        g_redraw.store(true);
        ask_for_look_from_signal();
    }
    errno = saved_errno;
}

void install_signal_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        sigaction(sig, &sa, nullptr);
    }
    install_stop_handler();
    // A resize wakes the presenter, which then asks for the size itself.
    struct sigaction winch {};
    winch.sa_handler = on_resize;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &winch, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool terminal_size(int& width, int& height) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
    width = ws.ws_col;
    height = ws.ws_row;
    return true;
}

// Colour text mode's colour order (blue first) in the terminal's (red first).
constexpr short kAnsiOf[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                              COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool g_sixteen_colours = false;
bool g_no_colour = false;  // NO_COLOR: the terminal's own colours, with reverse and bold
bool g_utf8 = true;        // the locale's character set is UTF-8

void init_colours() {
    if (g_no_colour || !has_colors()) return;
    start_color();
    g_sixteen_colours = COLORS >= 16 && COLOR_PAIRS >= 129;
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < (g_sixteen_colours ? 16 : 8); ++fg) {
            short f = short(kAnsiOf[fg & 7] + ((fg & 8) ? 8 : 0));
            int pair = g_sixteen_colours ? 1 + bg * 16 + fg : 1 + bg * 8 + fg;
            init_pair(short(pair), f, kAnsiOf[bg]);
        }
    }
}

// The attribute byte as the terminal shows it: foreground bits 0-3 (bit 3 bright),
// background bits 4-6.
void attribute_of(uint8_t a, attr_t& attrs, short& pair) {
    int fg = a & 0x0F, bg = (a >> 4) & 7;
    attrs = A_NORMAL;
    if (g_no_colour || !has_colors()) {
        pair = 0;
        if (bg != 0) attrs |= A_REVERSE;
        if (fg & 8) attrs |= A_BOLD;
        return;
    }
    if (g_sixteen_colours) {
        pair = short(1 + bg * 16 + fg);
    } else {
        pair = short(1 + bg * 8 + (fg & 7));
        if (fg & 8) attrs |= A_BOLD;
    }
}

uint8_t load(const uint8_t* p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }

// A glyph in the locale's character set when it has it; else the terminal's own line-drawing
// character, else an ASCII look-alike.
void put_glyph(int row, int col, uint8_t ch, attr_t attrs, short pair) {
    char32_t u = kCp437[ch];
    char mb[MB_LEN_MAX];
    std::mbstate_t state{};
    if (g_utf8 || u < 0x80 || std::wcrtomb(mb, wchar_t(u), &state) != size_t(-1)) {
        wchar_t glyph[2] = {wchar_t(u), 0};
        cchar_t cc;
        setcchar(&cc, glyph, attrs, pair, nullptr);
        mvadd_wch(row, col, &cc);
        return;
    }
    char acs = cp437_acs_letter(ch);
    chtype c = acs != 0 ? NCURSES_ACS(acs) : chtype(uint8_t(cp437_ascii(ch)));
    mvaddch(row, col, c | attrs | COLOR_PAIR(pair));
}

}  // namespace

int terminal_screen_rows() {
    int width = 0, height = 0;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || !terminal_size(width, height)) return kMinRows;
    return std::clamp(height, kMinRows, kMaxRows);
}

Terminal::Terminal(HostMachine& machine) : machine_(machine) {
    rows_ = machine_.video().rows();
    tty_ = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (!tty_) return;
    // The user's character set for the glyphs; the rest of the C library keeps the "C" locale.
    std::setlocale(LC_CTYPE, "");
    g_utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    const char* no_colour = std::getenv("NO_COLOR");
    g_no_colour = no_colour != nullptr && no_colour[0] != '\0';
    check_terminal();

    if (tcgetattr(STDIN_FILENO, &g_saved_termios) == 0) g_have_termios = true;
    termios raw = g_saved_termios;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Output processing stays on, so that plain lines end with CR LF.
    set_restore_sequence(kModifyOtherKeysOff, kModifyOtherKeysOn);
    set_restored(false);
    install_signal_handlers();
    static bool atexit_done = false;
    if (!atexit_done) {
        atexit_done = true;
        std::atexit(restore_from_signal);  // an exit that bypasses the machine's exit hooks
    }
    if (g_have_termios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    write_all(STDOUT_FILENO, kModifyOtherKeysOn, sizeof kModifyOtherKeysOn - 1);

    terminal_size(term_width_, term_height_);
    take_snapshot();
    if (pipe2(wake_pipe_, O_CLOEXEC) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
    if (pipe2(look_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) look_pipe_[0] = look_pipe_[1] = -1;
    g_look_fd.store(look_pipe_[1]);
    // Named so that a look at the process's threads tells them apart.
    reader_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "morz-keys");
        reader_loop();
    });
    presenter_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "morz-screen");
        presenter_loop();
    });
    machine_.at_exit([this] { shutdown(); });
}

Terminal::~Terminal() { shutdown(); }

// What the screen needs of the terminal, checked before anything is printed: a known type
// that can place its cursor, and room for 80 columns and the screen's rows.
void Terminal::check_terminal() {
    const char* term = std::getenv("TERM");
    if (term == nullptr || term[0] == '\0') fail("TERM is not set: the trainer needs to know the terminal type");
    int err = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &err) != OK)
        fail(std::string("the terminal type \"") + term + "\" is not known");
    auto string_cap = [](const char* name) -> std::string {
        const char* s = tigetstr(const_cast<char*>(name));
        return s != nullptr && s != reinterpret_cast<char*>(-1) ? s : "";
    };
    bool addressable = !string_cap("cup").empty();
    // The title: the status-line strings where the terminal's entry has them (tmux), else
    // xterm's own sequence where the entry says it understands xterm's titles (XT).
    title_start_ = string_cap("tsl");
    title_end_ = string_cap("fsl");
    if (title_start_.empty() || title_end_.empty()) {
        bool xterm_titles = tigetflag(const_cast<char*>("XT")) > 0;
        title_start_ = xterm_titles ? "\033]0;" : "";
        title_end_ = xterm_titles ? "\007" : "";
    }
    del_curterm(cur_term);
    if (!addressable)
        fail(std::string("the terminal type \"") + term +
             "\" cannot move the cursor; the trainer needs a full-screen terminal (xterm, the Linux console, tmux)");
    int width = 0, height = 0;
    if (!terminal_size(width, height)) fail("cannot read the size of the terminal");
    if (!size_problem(width, height).empty()) ask_for_size(width, height);
    std::string problem = size_problem(width, height);
    if (!problem.empty()) fail(problem + size_advice());
}

// Too small at the start (80 x 24 is the default of many desktop terminals): the terminal is
// asked for the size the screen needs, with the window-size sequence that xterm, VTE and
// Konsole obey, and given half a second to take it.
void Terminal::ask_for_size(int& width, int& height) {
    char request[32];
    std::snprintf(request, sizeof request, "\033[8;%d;%dt", std::max(height, rows_), std::max(width, 80));
    std::fflush(stdout);
    write_all(STDOUT_FILENO, request, std::strlen(request));
    auto until = std::chrono::steady_clock::now() + kSizeWait;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (terminal_size(width, height) && size_problem(width, height).empty()) return;
    }
}

void Terminal::shutdown() {
    if (shut_) return;
    shut_ = true;
    if (!tty_) return;
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    if (wake_pipe_[1] >= 0) write_all(wake_pipe_[1], "x", 1);
    if (reader_.joinable()) reader_.join();
    if (presenter_.joinable()) presenter_.join();  // it ends the full-screen display
    g_look_fd.store(-1);
    if (g_restored.exchange(true)) return;
    std::fflush(stdout);
    write_all(STDOUT_FILENO, kModifyOtherKeysOff, sizeof kModifyOtherKeysOff - 1);
    if (g_title_pushed) write_all(STDOUT_FILENO, kTitlePop, sizeof kTitlePop - 1);
    if (g_have_termios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_termios);
    guardian_set_pending(false);
    for (int fd : wake_pipe_)
        if (fd >= 0) close(fd);
    // The look pipe stays open: a signal handler that read its number just before may still write.
}

std::string Terminal::size_problem(int width, int height) const {
    if (width >= 80 && height >= rows_) return "";
    char buf[160];
    std::snprintf(buf, sizeof buf, "the terminal has %d x %d characters; it needs at least 80 x %d", width, height, rows_);
    return buf;
}

// With a display, the window of its own is the other way.
std::string Terminal::size_advice() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool display = (x != nullptr && *x != 0) || (wayland != nullptr && *wayland != 0);
    return std::string(": make the window larger") +
           (display ? ", or start the trainer in a window of its own with MORZ_SCREEN=window" : "");
}

void Terminal::fail(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
    machine_.exit_program(1);
    __builtin_unreachable();
}

void Terminal::need_terminal() {
    if (!tty_) fail("standard input and output must be a terminal");
    if (mode_.load() == Mode::failed) fail("the terminal cannot show the full screen");
    int width = 0, height = 0;
    if (!terminal_size(width, height)) fail("cannot read the size of the terminal");
    if (mode_.load() == Mode::line) {
        std::string problem = size_problem(width, height);
        if (!problem.empty()) fail(problem + size_advice());
    }
}

void Terminal::console_write(const char* s, size_t n) {
    auto on_screen = [this] { Mode m = mode_.load(); return m == Mode::full || m == Mode::starting; };
    if (on_screen()) {
        teletype_write(machine_.video(), machine_.memory(), s, n);
        return;
    }
    std::lock_guard<std::mutex> lock(mu_);
    if (on_screen()) {
        teletype_write(machine_.video(), machine_.memory(), s, n);
        return;
    }
    std::string line = visible_lines(std::string_view(s, n));  // plain lines act on nothing
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    console_written_ = true;
}

void Terminal::video_call(const Regs& in, const std::function<void()>& op) {
    bool whole_blank = (in.ah == 0x06 || in.ah == 0x07) && in.al == 0 && in.ch == 0 && in.cl == 0 &&
                       in.dh >= rows_ - 1 && in.dl >= 79;
    if (!whole_blank || mode_.load() != Mode::line) {
        op();
        return;
    }
    std::unique_lock<std::mutex> lock(mu_);
    op();
    if (!console_written_) {
        // Start-up's first clear: the terminal is cleared, the lines that follow stay plain.
        if (tty_) {
            std::fflush(stdout);
            write_all(STDOUT_FILENO, "\033[H\033[2J", 7);
        }
        take_snapshot();
        return;
    }
    lock.unlock();
    need_terminal();
    lock.lock();
    if (mode_.load() == Mode::line) mode_.store(Mode::starting);
    cv_.notify_all();
    cv_.wait(lock, [this] { return mode_.load() != Mode::starting; });
    lock.unlock();
    if (mode_.load() == Mode::failed) need_terminal();
}

void Terminal::take_snapshot() {
    const uint8_t* v = machine_.memory().at(kVideoLinear);
    snapshot_.assign(size_t(rows_) * 160, 0);
    for (size_t i = 0; i < snapshot_.size(); ++i) snapshot_[i] = load(v + i);
}

bool Terminal::video_differs_from_snapshot() {
    const uint8_t* v = machine_.memory().at(kVideoLinear);
    for (size_t i = 0; i < snapshot_.size(); ++i)
        if (load(v + i) != snapshot_[i]) return true;
    return false;
}

// Written under the lock the presenter draws under, so that no sequence of the title falls
// into one of the screen's. A terminal without a title capability gets nothing.
void Terminal::set_title(const std::string& title) {
    if (!tty_ || title_start_.empty()) return;
    std::lock_guard<std::mutex> lock(mu_);
    if (shut_) return;
    std::fflush(stdout);
    std::string seq;
    if (!g_title_pushed) {
        seq = kTitlePush;
        g_title_pushed = true;
    }
    g_title_seq = title_start_ + title + title_end_;
    set_restore_sequence(g_restore_base, g_resume_base);  // a job stop's end shows this title again
    seq += g_title_seq;
    write_all(STDOUT_FILENO, seq.data(), seq.size());
}

void Terminal::screen_changed() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        changed_ = true;
    }
    cv_.notify_all();
}

// The presenter, which the machine wakes, and the reader, which wakes the machine, keep to the
// machine's processor once it keeps to one (from their next wake-up on): the wake-ups between
// them then need no call across processors. kept: the thread's own (-1 any, -2 not allowed).
void Terminal::follow_machine_cpu(int& kept) {
    int cpu = machine_cpu_.load();
    if (cpu >= 0 && cpu != kept && kept != -2) kept = keep_thread_to_cpu(cpu) ? cpu : -2;
}

void Terminal::reader_loop() {
    std::vector<uint8_t> pending;
    uint8_t buf[256];
    int kept_cpu = -1;
    for (;;) {
        // The look pipe is watched only with the wake pipe: both come from the same set-up.
        pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}, {look_pipe_[0], POLLIN, 0}};
        int timeout = pending.empty() ? -1 : kLoneEscMs;
        int watched = wake_pipe_[0] < 0 ? 1 : look_pipe_[0] < 0 ? 2 : 3;
        int r = poll(fds, watched, timeout);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        follow_machine_cpu(kept_cpu);
        if (fds[2].revents != 0) {
            char drain[64];
            while (read(look_pipe_[0], drain, sizeof drain) > 0) {
            }
            screen_changed();
        }
        bool final = r == 0;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                return;  // the terminal went away
            }
            pending.insert(pending.end(), buf, buf + n);
        }
        if (pending.size() >= kMaxPending) final = true;
        size_t at = 0;
        while (at < pending.size()) {
            DecodeStep s = decode_key(pending.data() + at, pending.size() - at, final);
            if (s.used == 0) break;
            if (s.has_key) machine_.keyboard().push(s.key.word, s.key.shift);  // dropped when full
            at += s.used;
        }
        pending.erase(pending.begin(), pending.begin() + long(at));
    }
}

bool Terminal::start_curses() {
    SCREEN* scr = newterm(nullptr, stdout, stdin);
    if (scr == nullptr) return false;
    g_ask_size.store(true);  // the first look takes the size as it is now
    set_term(scr);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    idlok(stdscr, FALSE);
    // The reader thread owns the input: an update never looks at it for keys to stop early for
    // (two polls of the terminal a look saved, and an update is never cut short by a key).
    typeahead(-1);
    init_colours();
    // Until a screen has once been left and entered again, ncurses sends what it has gathered at
    // each cursor move of an update, not once at its end: three writes a look instead of one.
    // Left and entered again at once, before anything is drawn, it sends each update whole.
    endwin();
    refresh();
    // A signal now has to leave the terminal's own screen too (and a job stop's end to enter it).
    auto capability = [](const char* cap) {
        const char* s = tigetstr(const_cast<char*>(cap));
        return s != nullptr && s != reinterpret_cast<char*>(-1) ? std::string(s) : std::string();
    };
    std::string seq = capability("rmcup") + capability("sgr0") + capability("cnorm");
    seq += kCursorShapeDefault;
    seq += kModifyOtherKeysOff;
    set_restore_sequence(seq, capability("smcup") + kModifyOtherKeysOn);
    curses_on_ = true;
    shown_.assign(size_t(rows_) * 160, 0);
    shown_cursor_valid_ = false;
    return true;
}

void Terminal::show_too_small(int width, int height) {
    erase();
    std::string msg = "Terminal too small: " + std::to_string(width) + " x " + std::to_string(height) +
                      ", needs 80 x " + std::to_string(rows_);
    std::vector<std::string> lines = wrap_text(msg, width);
    for (size_t row = 0; row < lines.size() && int(row) < height; ++row) mvaddnstr(int(row), 0, lines[row].c_str(), width);
    curs_set(0);
    refresh();
    too_small_shown_ = true;
}

void Terminal::present(bool force) {
    const uint8_t* v = machine_.memory().at(kVideoLinear);
    bool changed = false;
    for (int row = 0; row < rows_; ++row) {
        for (int col = 0; col < 80; ++col) {
            size_t i = size_t(row * 80 + col) * 2;
            uint8_t ch = load(v + i), at = load(v + i + 1);
            if (!force && shown_[i] == ch && shown_[i + 1] == at) continue;
            shown_[i] = ch;
            shown_[i + 1] = at;
            attr_t attrs;
            short pair;
            attribute_of(at, attrs, pair);
            put_glyph(row, col, ch, attrs, pair);
            changed = true;
        }
    }
    const uint8_t* bda = machine_.memory().at(0);
    int col = load(bda + kBdaCursorPos), row = load(bda + kBdaCursorPos + 1);
    bool visible = (load(bda + kBdaCursorShape + 1) & 0x20) == 0 && row < rows_ && col < 80;
    int cursor = visible ? row * 256 + col : -1;
    if (!changed && !force && shown_cursor_valid_ && cursor == shown_cursor_) return;
    if (visible) move(row, col);
    bool visibility_changed = !shown_cursor_valid_ || force || (cursor < 0) != (shown_cursor_ < 0);
    if (visibility_changed) curs_set(visible ? 1 : 0);
    refresh();
    if (visibility_changed && visible) write_all(STDOUT_FILENO, kCursorUnderline, sizeof kCursorUnderline - 1);
    shown_cursor_ = cursor;
    shown_cursor_valid_ = true;
}

void Terminal::presenter_loop() {
    std::unique_lock<std::mutex> lock(mu_);
    int kept_cpu = -1;
    for (;;) {
        // Full screen, the presenter looks when woken: by the machine when the program drew, by a
        // resize or the end of a job stop, and at the end.
        auto woken = [this] { return stop_ || changed_ || mode_.load() == Mode::starting; };
        if (mode_.load() == Mode::full)
            cv_.wait(lock, woken);
        else
            cv_.wait_for(lock, kPresentEvery, woken);
        changed_ = false;
        if (stop_) break;
        follow_machine_cpu(kept_cpu);
        Mode mode = mode_.load();
        if (mode == Mode::line && video_differs_from_snapshot()) {
            mode = Mode::starting;  // the program draws on the screen without clearing it
            mode_.store(mode);
        }
        if (mode == Mode::starting) {
            bool ok = start_curses();
            mode_.store(ok ? Mode::full : Mode::failed);
            cv_.notify_all();
            if (ok) present(true);
            continue;
        }
        if (mode != Mode::full) continue;
        bool continued = g_redraw.exchange(false);  // after a job stop: the terminal's screen is blank
        int width = term_width_, height = term_height_;
        bool resized = false;
        // The size is asked after a resize (or a job stop, during which one may have come), not
        // at every look.
        bool ask = g_ask_size.exchange(false) || continued;
        if (ask && terminal_size(width, height) && (width != term_width_ || height != term_height_)) {
            term_width_ = width;
            term_height_ = height;
            resizeterm(height, width);
            resized = true;
        }
        if (!size_problem(term_width_, term_height_).empty()) {
            if (!too_small_shown_ || resized || continued) show_too_small(term_width_, term_height_);
            continue;
        }
        if (too_small_shown_ || resized || continued) {
            // The terminal may have dropped or moved what it showed: paint everything again.
            too_small_shown_ = false;
            erase();
            clearok(curscr, TRUE);
            present(true);
        } else {
            present(false);
        }
    }
    if (curses_on_) {
        endwin();
        write_all(STDOUT_FILENO, kCursorShapeDefault, sizeof kCursorShapeDefault - 1);
        set_restore_sequence(kModifyOtherKeysOff, kModifyOtherKeysOn);  // the terminal's own screen is back
        curses_on_ = false;
    }
}

}  // namespace pc
