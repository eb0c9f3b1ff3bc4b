// A user sitting at the trainer during timed tests: he watches the status line, hears each
// character as the sender finishes it and types his copy a fixed number of characters behind,
// and presses his keys in the finishing minute. Snapshots of the screen are taken as a test
// goes from sending to the finishing minute.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/test/test_machine.h"
#include "tests/support/bios_keys.h"

namespace test_user {

using namespace bios_keys;

// A key of the copy, pressed once `after` characters of the test text have been heard.
struct CopyKey {
    uint16_t word;
    int after;
};
// A key of the finishing minute, pressed ms milliseconds after the minute begins.
struct TimedKey {
    uint16_t word;
    uint64_t ms;
};
struct Script {
    std::vector<CopyKey> copy;          // keys left when sending ends follow one per 100 ms
    std::vector<TimedKey> finishing;
    int esc_after = -1;                 // Esc while the text is sent, after this many characters
};

struct ScreenShot {
    std::string chars;   // rows 1 to screen_rows - 2, 80 columns each
    std::string attrs;
    uint64_t t_ns = 0;
    int top_line = 0;    // the document line on row 1
    char at(int row, int col) const { return chars[size_t((row - 1) * 80 + col)]; }
    uint8_t attr(int row, int col) const { return uint8_t(attrs[size_t((row - 1) * 80 + col)]); }
    std::string text(int row, int col, int n) const { return chars.substr(size_t((row - 1) * 80 + col), size_t(n)); }
};

struct TestSeen {
    ScreenShot before;     // the block just opened, before the preamble
    ScreenShot finishing;  // everything sent, the finishing minute just begun
    ScreenShot ended;      // the first Esc of the finishing minute has shown its results
    uint64_t sending_ns = 0, text_ns = 0, finishing_ns = 0, done_ns = 0, esc_ns = 0;
    int sent_at_finishing = 0;
    uint8_t menu_key_attr = 0;  // "F1:Menu" on the status line while the test is sent
    std::string text;      // the test text, as heard
    std::vector<std::pair<uint64_t, std::string>> countdown;  // window column 19, as it changes
};

class User : public pc::TestMachine {
public:
    using pc::TestMachine::TestMachine;
    // Makes the script of each test once its text is heard; test counts from 0.
    std::function<Script(int test, const std::string& text)> script;
    std::vector<TestSeen> tests;

    void idle(uint32_t ns) override;
    // Looks at the screen once more: after the trainer returned from a test.
    void settle() { watch(); }

private:
    enum class Phase { idle, preamble, text, finishing } phase_ = Phase::idle;
    int last_count_ = 0;
    size_t next_copy_ = 0;
    Script current_;
    std::string last_countdown_;
    void watch();
};

ScreenShot screen_shot(pc::TestMachine& m);
std::string status_window(pc::TestMachine& m);  // the 21 cells at column 58 of the status line

// The copy of a group text: right, wrong (k % wrong_every == wrong_at) or missing, each group
// of five followed by Tab, typed `lag` characters behind the sender.
Script copy_script(const std::string& text, int lag, int& wrong, int& missing);

}  // namespace test_user
