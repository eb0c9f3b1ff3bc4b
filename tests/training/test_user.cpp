/*
 * Plays the user by looking at the machine after each idle: the status line and the sender's count
 * drive a cycle of phases from idle through preamble and text to finishing and back. Each cycle
 * adds one entry to tests and fills it with times and screen shots on the way. The script is asked
 * for once the text is known, and its keys are then pressed by count while sending and by time
 * afterwards. Tests must therefore run through idle, with settle for a last look.
 */
#include "tests/training/test_user.h"

#include "src/shared/editor_state.h"
#include "src/morse/morse_sender.h"
#include "src/screen/screen.h"
#include "src/shared/sent_text.h"

namespace test_user {

ScreenShot screen_shot(pc::TestMachine& m) {
    ScreenShot s;
    s.t_ns = m.now_ns();
    s.top_line = editor.top_line;
    // Row 0 and the bottom row are left out. Cells are stored row by row from row 1, which is the
    // order ScreenShot's accessors index by.
    for (int row = 1; row <= m.video().rows() - 2; ++row)
        for (int col = 0; col < 80; ++col) {
            s.chars += char(m.video().char_at(row, col));
            s.attrs += char(m.video().attr_at(row, col));
        }
    return s;
}

std::string status_window(pc::TestMachine& m) {
    std::string s;
    int row = m.video().rows() - 1;
    for (int col = 58; col < 79; ++col) s += char(m.video().char_at(row, col));
    return s;
}

void User::idle(uint32_t ns) {
    pc::TestMachine::idle(ns);
    watch();
}

void User::watch() {
    std::string status = status_window(*this);
    int count = morse_sender.sent_count;
    // Checked before the switch so that one look can close a test and open the next; done_ns must
    // be set while tests.back() is still the old test.
    if (phase_ == Phase::finishing && status.rfind("Tab:Cont", 0) != 0) {
        phase_ = Phase::idle;
        tests.back().done_ns = now_ns();
    }
    switch (phase_) {
    case Phase::idle:
        if (status.rfind("Esc: Abort Trainer", 0) == 0) {
            phase_ = Phase::preamble;
            tests.emplace_back();
            tests.back().sending_ns = now_ns();
            tests.back().before = screen_shot(*this);
            tests.back().menu_key_attr = video().attr_at(video().rows() - 1, 4);
            last_count_ = count;
        }
        break;
    case Phase::preamble:
        // The count starts again from 0 when the test text begins.
        if (count < last_count_) {
            phase_ = Phase::text;
            TestSeen& t = tests.back();
            t.text_ns = now_ns();
            t.text.assign(sent_text.text, size_t(sent_text.sent_length + 1));
            // Where sent_length is the length and not the last index, the + 1 above takes in the
            // NUL, which is cut off here.
            if (t.text.find('\0') != std::string::npos) t.text.resize(t.text.find('\0'));
            current_ = script ? script(int(tests.size() - 1), t.text) : Script{};
            next_copy_ = 0;
        }
        // Kept up to date at each look, so that a restart shows as a fall: 5, 6, then 0.
        last_count_ = count;
        break;
    case Phase::text:
        if (current_.esc_after >= 0 && count >= current_.esc_after) {
            key(ESC);
            tests.back().esc_ns = now_ns();
            current_.esc_after = -1;
        }
        // Several keys can be due at one look, such as a letter and the Tab after it. The copy
        // must be in order of after, since a key not yet due holds back those behind it.
        while (next_copy_ < current_.copy.size() && count >= current_.copy[next_copy_].after)
            key(current_.copy[next_copy_++].word);
        if (status.rfind("Tab:Cont Esc:Pause", 0) == 0) {
            phase_ = Phase::finishing;
            TestSeen& t = tests.back();
            t.finishing_ns = now_ns();
            t.sent_at_finishing = count;
            t.finishing = screen_shot(*this);
            uint64_t at = now_ns();
            // What is left of the copy, one key per 100 ms; Tab would end the test now.
            for (; next_copy_ < current_.copy.size(); ++next_copy_) {
                if (current_.copy[next_copy_].word == TAB) continue;
                at += 100'000'000;
                key_at(at, current_.copy[next_copy_].word);
            }
            for (const TimedKey& k : current_.finishing) key_at(t.finishing_ns + k.ms * 1'000'000, k.word);
            // An empty string differs from any two cells, so the first countdown value of each
            // test is recorded.
            last_countdown_.clear();
        }
        break;
    case Phase::finishing: {
        TestSeen& t = tests.back();
        // Only the first look that shows End is kept.
        if (status.substr(13, 5) == "End  " && t.ended.chars.empty()) t.ended = screen_shot(*this);
        std::string cd = status.substr(19, 2);
        if (cd != last_countdown_) {
            t.countdown.emplace_back(now_ns(), cd);
            last_countdown_ = cd;
        }
        break;
    }
    }
}

Script copy_script(const std::string& text, int lag, int& wrong, int& missing) {
    Script s;
    wrong = missing = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        int after = int(k) + 1 + lag;
        char c = text[k];
        // RIGHT steps over the cell and leaves it untyped. This test comes first, so k = 38, which
        // fits both patterns, counts as missing and not as wrong.
        if (k % 11 == 5) {
            s.copy.push_back({RIGHT, after});
            ++missing;
        } else if (k % 7 == 3) {
            char w = c == 'A' ? 'B' : 'A';
            // Going through uint8_t keeps a character above 7Fh from being sign-extended into the
            // high byte of the key word.
            s.copy.push_back({uint16_t(uint8_t(w)), after});
            ++wrong;
        } else {
            s.copy.push_back({uint16_t(uint8_t(c)), after});
        }
        if (k % 5 == 4) s.copy.push_back({TAB, after});
    }
    return s;
}

}  // namespace test_user
