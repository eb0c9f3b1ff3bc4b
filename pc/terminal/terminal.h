// The host terminal as the PC's display and keyboard.
//
// Display. The text screen (video memory at B8000h, rows from the BIOS data area) is shown cell
// for cell through ncursesw by a presenter thread that sends only the cells that changed. The
// machine, when the program idles (looking at most every 2 ms) or blocks for a key, compares
// the screen and the cursor with what it saw last and wakes the presenter when they differ;
// the presenter also looks after a resize or the end of a job stop, and every 10 ms before full
// screen (for the program's first drawing). Where the machine keeps to one processor the
// presenter and the key reader keep to it too, so that the wake-ups between them and the machine
// stay on that processor. The cells go out as code page 437 glyphs in Unicode (in a locale that
// is not UTF-8: what its character set has, else the terminal's line-drawing set, else ASCII
// look-alikes), attributes as colours (with NO_COLOR set: the terminal's own colours, a
// background as reverse and a bright foreground as bold), the cursor where the BIOS put it,
// hidden or an underline as its shape says.
//
// Plain lines, then full screen. The program starts in line mode: its console output goes to
// the terminal as ordinary lines, and the terminal is left as the shell had it. In line mode a
// BIOS blank of the whole screen (the trainer's screen_clear) only clears the terminal, as
// long as no console text has been written since the last such blank. The full-screen display
// begins with the first whole-screen blank after console text was written, or as soon as video
// memory differs from what it held at the last blank (the program draws without clearing).
// From then on console text goes into video memory as the BIOS teletype puts it. Full screen
// ends when the program ends (the terminal's own screen comes back, as the shell left it).
//
// Keyboard. A reader thread reads the terminal raw, decodes what it sends into BIOS key words
// (key_decoder.h) and puts them into the machine's keyboard buffer; a lone Esc is Esc when no
// further byte follows within 25 ms. Ctrl+C is a key (signals are off in raw mode). xterm's
// modifyOtherKeys level 2 is switched on at the start and off again at the end.
//
// Title. Where the terminal's entry has a title capability (the status-line strings, or xterm's
// XT), the title the machine gives ("morz: UNTITLED.TXT") is set, after the terminal's own
// titles were pushed on its title stack; they are popped again at every end.
//
// Every way out restores the terminal: the machine's exit hooks, and handlers for SIGTERM,
// SIGHUP, SIGINT, SIGQUIT and the crash signals that put back its modes before the signal
// takes its course. A job stop (SIGTSTP) puts back the modes the terminal had before the
// program started and leaves the full screen, then stops the whole job; on fg the program's
// modes come back and the screen is painted anew.
//
// A terminal on standard input and output that cannot show the screen (a type the terminal
// database does not know, one without cursor addressing) ends the program with one line on
// standard error and status 1 when the terminal is set up, before anything is printed. One
// smaller than 80 x 25 is first asked for that size and given half a second to take it. Without a terminal the program ends so as soon as it needs the
// screen or a key (so its command-line messages still print in a pipe).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/host/front_end.h"
#include "pc/regs.h"

namespace pc {

class HostMachine;

// Rows for the text screen: the terminal's height now, at least 25 and at most 128 (the BIOS
// data area's row byte is read as a signed value); 25 without a terminal.
int terminal_screen_rows();

class Terminal : public FrontEnd {
public:
    explicit Terminal(HostMachine& machine);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Calls from the machine, on the program's thread.
    void console_write(const char* s, size_t n) override;
    void video_call(const Regs& in, const std::function<void()>& op) override;  // int 10h
    void need_screen() override { need_terminal(); }
    void need_terminal();  // ends the program when there is no usable terminal
    void screen_changed() override;
    void keep_to_cpu(int cpu) override { machine_cpu_.store(cpu); }
    void set_title(const std::string& title) override;
    void shutdown() override;  // leaves full screen and restores the terminal; safe to repeat

private:
    enum class Mode { line, starting, full, failed };

    void reader_loop();
    void presenter_loop();
    void follow_machine_cpu(int& kept);
    bool start_curses();
    void present(bool force);
    void show_too_small(int width, int height);
    bool video_differs_from_snapshot();
    void take_snapshot();
    void check_terminal();
    std::string size_problem(int width, int height) const;
    void ask_for_size(int& width, int& height);
    static std::string size_advice();
    [[noreturn]] void fail(const std::string& line);

    HostMachine& machine_;
    bool tty_ = false;
    int rows_ = 25;
    std::mutex mu_;
    std::condition_variable cv_;
    std::atomic<Mode> mode_{Mode::line};
    bool console_written_ = false;
    bool stop_ = false;
    bool changed_ = false;            // the machine saw the screen change
    bool curses_on_ = false;
    bool too_small_shown_ = false;
    int term_width_ = 0, term_height_ = 0;
    std::vector<uint8_t> snapshot_;   // video memory at the last whole-screen blank (line mode)
    std::vector<uint8_t> shown_;      // cells as the terminal shows them (full screen)
    int shown_cursor_ = -1;           // row * 256 + col, or -1 when hidden
    bool shown_cursor_valid_ = false;
    int wake_pipe_[2] = {-1, -1};
    int look_pipe_[2] = {-1, -1};     // signals ask the presenter to look (resize, job stop's end)
    std::thread reader_;
    std::thread presenter_;
    bool shut_ = false;
    std::atomic<int> machine_cpu_{-1};  // the processor the machine keeps to (-1: any)
    std::string title_start_, title_end_;  // the title's sequence; empty: no title capability
};

}  // namespace pc
