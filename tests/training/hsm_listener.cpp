/*
 * Listens to the trainer through its speaker port and turns the tones back into text. Each write
 * to the port may open or close a tone in the tones list, and sendings() later splits that list
 * into words by the length of the gaps, measured in ticks. Meanwhile idle() counts the practice's
 * pauses and runs the actions a test registered beforehand, which press keys or read the screen.
 */
#include "tests/training/hsm_listener.h"

#include <cmath>
#include <map>

#include "pc/pc.h"
#include "src/morse/morse_table.h"
#include "src/shared/tick_clock.h"
#include "src/screen/screen.h"
#include "src/training/high_speed_morse.h"
#include "tests/support/trainer_fixture.h"

namespace hsm_listener {

namespace {
constexpr int INFO_ROW = 4, HELP_ROW = 11, WINDOW_COL = 47;
constexpr uint64_t KEY_SPACING_NS = 2000000;

// ".-" of each character with Morse.
std::map<std::string, char> morse_to_char() {
    std::map<std::string, char> m;
    for (int c = 33; c < 127; ++c) {
        uint8_t p = morse_pattern(uint8_t(c));
        if (p == 0 || p == WORD_SPACE_PATTERN) continue;
        // The highest set bit only marks where the pattern starts; the bits below it are the
        // elements, 1 a dash. So binary 101 gives ".-". A zero pattern has to be skipped above, or
        // this search would find no bit to stop at.
        int top = 7;
        while (!(p & (1 << top))) --top;
        std::string s;
        for (int b = top - 1; b >= 0; --b) s += (p & (1 << b)) ? '-' : '.';
        // emplace keeps the first entry, so of characters sharing a pattern the lowest code is
        // reported.
        m.emplace(s, char(c));
    }
    return m;
}
}  // namespace

Listener::Listener() { time_limit_ns = 3600ull * 1000000000u; }

void Listener::at_pause(int n, std::function<void()> action) {
    when([this, n] { return pauses >= n; }, std::move(action));
}

void Listener::when(std::function<bool()> ready, std::function<void()> action) {
    actions_.push_back({std::move(ready), std::move(action)});
}

void Listener::press(std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) {
        // Keys queue 2 ms apart, even across calls: three pressed at time t arrive at t, t + 2 ms
        // and t + 4 ms.
        next_key_ns_ = std::max(next_key_ns_, now_ns());
        key_at(next_key_ns_, w);
        next_key_ns_ += KEY_SPACING_NS;
    }
}

void Listener::type(const std::string& text) {
    for (char c : text) press({uint16_t(uint8_t(c))});
}

void Listener::idle(uint32_t ns) {
    pc::TestMachine::idle(ns);
    bool paused = high_speed_morse.paused != 0;
    // Only the change into a pause counts, as idle() can run many times within one.
    if (paused && !was_paused_) ++pauses;
    was_paused_ = paused;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!actions_[i].ready()) continue;
        // Moved out and erased before it runs, because an action may register others and
        // reallocate the list.
        auto run = std::move(actions_[i].run);
        actions_.erase(actions_.begin() + long(i));
        run();
        --i;
    }
}

void Listener::port_written(uint16_t port, uint8_t value) {
    pc::TestMachine::port_written(port, value);
    if (port != 0x61) return;
    bool on = (value & 3) == 3;
    if (on && !keyed_) {
        // Kept with each tone, since the speed can change between tones.
        double tick = double(tick_clock.tick_length) * tick_clock.timer_mode_factor * 1e9 / PIT_STEP_RATE;
        tones.push_back({now_ns(), 0, tick});
    } else if (!on && keyed_) {
        tones.back().off_ns = now_ns();
    }
    keyed_ = on;
}

std::vector<Sending> Listener::sendings() const {
    static const std::map<std::string, char> table = morse_to_char();
    std::vector<Sending> out;
    std::string letter;
    auto close_letter = [&] {
        if (letter.empty()) return;
        auto it = table.find(letter);
        out.back().text += it == table.end() ? '?' : it->second;
        letter.clear();
    };
    for (size_t i = 0; i < tones.size(); ++i) {
        const Tone& t = tones[i];
        if (t.off_ns == 0) break;  // still sounding
        // The first tone gets a huge gap, so it opens a sending and out.back() exists from then
        // on.
        double gap = i == 0 ? 1e9 : double(t.on_ns - tones[i - 1].off_ns) / t.tick_ns;
        if (gap >= 60) {
            if (!out.empty()) close_letter();
            out.push_back({});
            out.back().cpm = int(std::lround(1e9 / t.tick_ns));
            out.back().start_ns = t.on_ns;
        } else if (gap >= 36) {
            close_letter();
            out.back().text += ' ';
        } else if (gap >= 12) {
            close_letter();
        }
        double length = double(t.off_ns - t.on_ns) / t.tick_ns;
        // Half a tick of tolerance: 5.6 ticks is still a dot, 5.4 is not.
        letter += std::fabs(length - 6) < 0.5 ? '.' : std::fabs(length - 18) < 0.5 ? '-' : '#';
        out.back().end_ns = t.off_ns;
    }
    // Called in mid-letter, this reads the elements heard so far as a letter.
    if (!out.empty()) close_letter();
    return out;
}

std::string info_row(int row) { return trainer_fixture::screen_text(int16_t(INFO_ROW + row), WINDOW_COL + 1, 24); }
uint8_t info_attr(int row, int col) { return trainer_fixture::screen_attr(int16_t(INFO_ROW + row), int16_t(WINDOW_COL + col)); }
uint8_t help_attr(int row, int col) { return trainer_fixture::screen_attr(int16_t(HELP_ROW + row), int16_t(WINDOW_COL + col)); }

void cursor_position(int& row, int& col) {
    pc::Regs r{};
    r.ah = 0x03;
    pc::int86(0x10, r);
    row = r.dh;
    col = r.dl;
}

}  // namespace hsm_listener
