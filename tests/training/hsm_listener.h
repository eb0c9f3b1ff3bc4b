// A test machine that hears the speaker: every tone from port 61h with the tick length it was
// keyed at, decoded into the sendings of the practice (one word each, split at the pause), and
// actions run at the moment the n-th pause after a sending begins.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/test/test_machine.h"
#include "tests/support/bios_keys.h"

namespace hsm_listener {

struct Tone {
    uint64_t on_ns = 0, off_ns = 0;
    double tick_ns = 0;  // the tick clock's tick when the tone started
};

struct Sending {
    std::string text;  // '#' for an element that is neither 6 nor 18 ticks long
    int cpm = 0;       // from the tick the first element was keyed at
    uint64_t start_ns = 0, end_ns = 0;  // first tone on, last tone off
};

class Listener : public pc::TestMachine {
public:
    Listener();
    std::vector<Tone> tones;
    int pauses = 0;  // pauses begun so far
    // Runs once, at the first idle at or after the n-th pause began (n = 0: at once).
    void at_pause(int n, std::function<void()> action);
    // Runs once, at the first idle at which `ready` holds.
    void when(std::function<bool()> ready, std::function<void()> action);
    // Keys typed 2 ms apart from now on.
    void press(std::initializer_list<uint16_t> words);
    void type(const std::string& text);
    std::vector<Sending> sendings() const;
    bool keyed() const { return keyed_; }

    void idle(uint32_t ns) override;

protected:
    void port_written(uint16_t port, uint8_t value) override;

private:
    struct Action {
        std::function<bool()> ready;
        std::function<void()> run;
    };
    std::vector<Action> actions_;
    bool keyed_ = false;
    bool was_paused_ = false;
    uint64_t next_key_ns_ = 0;
};

std::string info_row(int row);   // the 24 cells from column 1 of a row of the info window, on screen
uint8_t info_attr(int row, int col);
uint8_t help_attr(int row, int col);
void cursor_position(int& row, int& col);

using namespace bios_keys;

}  // namespace hsm_listener
