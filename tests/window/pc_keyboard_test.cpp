// The window's keyboard: key positions with shift keys held become the BIOS words that
// poll_key turns into the trainer's key codes, and the shift flags are those held now.
#include "pc/window/pc_keyboard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "src/screen/keyboard.h"
#include "tests/screen/screen_fixture.h"

namespace {

// Left and right keys have separate names because the shift flags tell the two Shifts apart: 01h
// for the right, 02h for the left. Either Ctrl gives 04h and either Alt 08h.
constexpr SDL_Scancode LSHIFT = SDL_SCANCODE_LSHIFT, RSHIFT = SDL_SCANCODE_RSHIFT;
constexpr SDL_Scancode CTRL = SDL_SCANCODE_LCTRL, RCTRL = SDL_SCANCODE_RCTRL;
constexpr SDL_Scancode ALT = SDL_SCANCODE_LALT, RALT = SDL_SCANCODE_RALT;

// Two ways to look at the keyboard under test. type() and codes() take the whole path: kb makes a
// word, put() places it in the test machine's BIOS buffer, poll_key reads it back as a trainer
// code. word_of() stops at what kb.press() returns, so a failure there lies in kb and not in the
// buffer or poll_key.
class WindowKeyboardTest : public ScreenTest {
protected:
    // Holds the modifiers, presses and lets go of key, lets go of the modifiers; every word
    // the keyboard gives goes into the BIOS buffer as the window puts it there.
    void type(std::initializer_list<SDL_Scancode> mods, SDL_Scancode key) {
        // The modifiers' own presses and releases go through put() as well, so a word they gave by
        // mistake would land in the buffer and show up in codes().
        for (SDL_Scancode k : mods) put(kb.press(k));
        put(kb.press(key));
        put(kb.release(key));
        for (SDL_Scancode k : mods) put(kb.release(k));
    }
    // The flags are read when the word is pushed, so key has to be put while its modifiers are
    // still down, as type() does. An empty optional, a key that gives no word, leaves the buffer
    // as it was.
    void put(std::optional<uint16_t> word) {
        if (word) m.keyboard().push(*word, kb.shift_flags());
    }
    // Reads until poll_key reports KEY_NONE, which also empties the buffer, so the next case in a
    // loop starts with nothing left over.
    std::vector<uint16_t> codes() {
        std::vector<uint16_t> out;
        for (uint16_t c; (c = poll_key()) != KEY_NONE;) out.push_back(c);
        return out;
    }
    // 0xFFFF stands for no word; 0 cannot, since Ctrl+Pause gives the word 0x0000. The words of
    // the modifiers are dropped. release_all() lets go of the held keys but leaves the locks as
    // they are, which the lock test relies on between calls.
    uint16_t word_of(std::initializer_list<SDL_Scancode> mods, SDL_Scancode key) {
        for (SDL_Scancode k : mods) kb.press(k);
        std::optional<uint16_t> w = kb.press(key);
        kb.release_all();
        return w ? *w : 0xFFFF;
    }
    // Made afresh for each test, so locks start off; within one test they last from call to call.
    pc::PcKeyboard kb;
};

// Every key code the trainer's handlers test, typed as a user types it.
TEST_F(WindowKeyboardTest, EveryNamedKeyArrivesAsItsCode) {
    struct Case { std::initializer_list<SDL_Scancode> mods; SDL_Scancode key; uint16_t code; };
    // The number pad rows expect cursor keys (KP_8 is KEY_UP) because Num Lock is off here. Where
    // two modifiers are held, Ctrl+Shift+Tab counts as Ctrl+Tab and Alt+Shift+Z as Alt+Z.
    const Case cases[] = {
        {{}, SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE},   {{}, SDL_SCANCODE_TAB, KEY_TAB},
        {{}, SDL_SCANCODE_RETURN, KEY_ENTER},          {{}, SDL_SCANCODE_KP_ENTER, KEY_ENTER},
        {{}, SDL_SCANCODE_ESCAPE, KEY_ESC},            {{}, SDL_SCANCODE_SPACE, KEY_SPACE},
        {{LSHIFT}, SDL_SCANCODE_SPACE, KEY_SPACE},     {{CTRL}, SDL_SCANCODE_BACKSPACE, KEY_CTRL_BACKSPACE},
        {{LSHIFT}, SDL_SCANCODE_TAB, KEY_SHIFT_TAB},   {{RSHIFT}, SDL_SCANCODE_TAB, KEY_SHIFT_TAB},
        {{ALT}, SDL_SCANCODE_Q, KEY_ALT_Q},            {{ALT}, SDL_SCANCODE_W, KEY_ALT_W},
        {{ALT}, SDL_SCANCODE_R, KEY_ALT_R},            {{ALT}, SDL_SCANCODE_P, KEY_ALT_P},
        {{ALT}, SDL_SCANCODE_A, KEY_ALT_A},            {{RALT}, SDL_SCANCODE_S, KEY_ALT_S},
        {{ALT}, SDL_SCANCODE_F, KEY_ALT_F},            {{ALT}, SDL_SCANCODE_K, KEY_ALT_K},
        {{ALT, LSHIFT}, SDL_SCANCODE_Z, KEY_ALT_Z},    {{ALT}, SDL_SCANCODE_V, KEY_ALT_V},
        {{}, SDL_SCANCODE_F1, KEY_F1},                 {{}, SDL_SCANCODE_F2, KEY_F2},
        {{}, SDL_SCANCODE_F3, KEY_F3},                 {{}, SDL_SCANCODE_F4, KEY_F4},
        {{}, SDL_SCANCODE_F5, KEY_F5},                 {{}, SDL_SCANCODE_F7, KEY_F7},
        {{}, SDL_SCANCODE_F8, KEY_F8},                 {{}, SDL_SCANCODE_F10, KEY_F10},
        {{}, SDL_SCANCODE_UP, KEY_UP},                 {{}, SDL_SCANCODE_KP_8, KEY_UP},
        {{}, SDL_SCANCODE_PAGEUP, KEY_PGUP},           {{}, SDL_SCANCODE_KP_9, KEY_PGUP},
        {{}, SDL_SCANCODE_LEFT, KEY_LEFT},             {{}, SDL_SCANCODE_KP_4, KEY_LEFT},
        {{}, SDL_SCANCODE_RIGHT, KEY_RIGHT},           {{}, SDL_SCANCODE_KP_6, KEY_RIGHT},
        {{}, SDL_SCANCODE_DOWN, KEY_DOWN},             {{}, SDL_SCANCODE_KP_2, KEY_DOWN},
        {{}, SDL_SCANCODE_PAGEDOWN, KEY_PGDN},         {{}, SDL_SCANCODE_KP_3, KEY_PGDN},
        {{}, SDL_SCANCODE_INSERT, KEY_INS},            {{}, SDL_SCANCODE_KP_0, KEY_INS},
        {{}, SDL_SCANCODE_DELETE, KEY_DEL},            {{}, SDL_SCANCODE_KP_PERIOD, KEY_DEL},
        {{CTRL}, SDL_SCANCODE_F7, KEY_CTRL_F7},        {{RCTRL}, SDL_SCANCODE_F8, KEY_CTRL_F8},
        {{CTRL}, SDL_SCANCODE_F9, KEY_CTRL_F9},        {{CTRL}, SDL_SCANCODE_F10, KEY_CTRL_F10},
        {{ALT}, SDL_SCANCODE_F1, KEY_ALT_F1},          {{ALT}, SDL_SCANCODE_F2, KEY_ALT_F2},
        {{ALT}, SDL_SCANCODE_F3, KEY_ALT_F3},          {{ALT}, SDL_SCANCODE_F4, KEY_ALT_F4},
        {{ALT}, SDL_SCANCODE_F5, KEY_ALT_F5},          {{ALT}, SDL_SCANCODE_F7, KEY_ALT_F7},
        {{ALT}, SDL_SCANCODE_F8, KEY_ALT_F8},          {{ALT}, SDL_SCANCODE_F9, KEY_ALT_F9},
        {{ALT}, SDL_SCANCODE_F10, KEY_ALT_F10},        {{CTRL}, SDL_SCANCODE_TAB, KEY_CTRL_TAB},
        {{CTRL, LSHIFT}, SDL_SCANCODE_TAB, KEY_CTRL_TAB},
    };
    for (const Case& c : cases) {
        type(c.mods, c.key);
        // Comparing with a list of one also catches a second word, from a modifier or from letting
        // go of the key.
        EXPECT_EQ(codes(), std::vector<uint16_t>{c.code}) << "scan code " << int(c.key) << " " << std::hex << c.code;
    }
}

TEST_F(WindowKeyboardTest, PrintableKeysGiveTheirCharactersAndScanCodes) {
    struct Case { std::initializer_list<SDL_Scancode> mods; SDL_Scancode key; uint16_t word; };
    // The high byte is the scan code, the low byte the character: Q is 10h with 71h 'q', or 51h
    // 'Q' with Shift. Ctrl+A keeps scan code 1Eh and gives character 01h; Alt+1 gives 78h with
    // character 0.
    const Case cases[] = {
        {{}, SDL_SCANCODE_Q, 0x1071},          {{LSHIFT}, SDL_SCANCODE_Q, 0x1051},
        {{}, SDL_SCANCODE_1, 0x0231},          {{RSHIFT}, SDL_SCANCODE_1, 0x0221},
        {{LSHIFT}, SDL_SCANCODE_2, 0x0340},    {{}, SDL_SCANCODE_SLASH, 0x352F},
        {{LSHIFT}, SDL_SCANCODE_SLASH, 0x353F}, {{}, SDL_SCANCODE_EQUALS, 0x0D3D},
        {{}, SDL_SCANCODE_PERIOD, 0x342E},     {{}, SDL_SCANCODE_COMMA, 0x332C},
        {{LSHIFT}, SDL_SCANCODE_APOSTROPHE, 0x2822}, {{}, SDL_SCANCODE_GRAVE, 0x2960},
        {{}, SDL_SCANCODE_KP_MULTIPLY, 0x372A}, {{}, SDL_SCANCODE_KP_DIVIDE, 0xE02F},
        {{CTRL}, SDL_SCANCODE_A, 0x1E01},      {{CTRL}, SDL_SCANCODE_C, 0x2E03},
        {{CTRL}, SDL_SCANCODE_2, 0x0300},      {{CTRL}, SDL_SCANCODE_LEFTBRACKET, 0x1A1B},
        {{CTRL}, SDL_SCANCODE_RETURN, 0x1C0A}, {{CTRL}, SDL_SCANCODE_SPACE, 0x3920},
        {{ALT}, SDL_SCANCODE_1, 0x7800},       {{ALT}, SDL_SCANCODE_0, 0x8100},
        {{ALT}, SDL_SCANCODE_ESCAPE, 0x0100},  {{ALT}, SDL_SCANCODE_BACKSPACE, 0x0E00},
        {{LSHIFT}, SDL_SCANCODE_F1, 0x5400},   {{CTRL}, SDL_SCANCODE_UP, 0x8DE0},
        {{ALT}, SDL_SCANCODE_UP, 0x9800},      {{}, SDL_SCANCODE_F12, 0x8600},
        {{CTRL}, SDL_SCANCODE_PAUSE, 0x0000},
        // Combinations the BIOS gives no word for.
        {{CTRL}, SDL_SCANCODE_EQUALS, 0xFFFF}, {{CTRL}, SDL_SCANCODE_1, 0xFFFF},
        {{}, SDL_SCANCODE_PAUSE, 0xFFFF},      {{}, SDL_SCANCODE_LGUI, 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(word_of(c.mods, c.key), c.word) << "scan code " << int(c.key);
}

TEST_F(WindowKeyboardTest, LocksChangeLettersAndTheNumberPad) {
    // The lock changes on the press, and letting go does not undo it.
    kb.press(SDL_SCANCODE_CAPSLOCK);
    kb.release(SDL_SCANCODE_CAPSLOCK);
    EXPECT_EQ(word_of({}, SDL_SCANCODE_A), 0x1E41);
    EXPECT_EQ(word_of({LSHIFT}, SDL_SCANCODE_A), 0x1E61);  // Shift with Caps Lock: lower case
    EXPECT_EQ(word_of({}, SDL_SCANCODE_1), 0x0231);        // digits keep their case
    EXPECT_EQ(word_of({}, SDL_SCANCODE_KP_7), 0x4700);
    // Sets the locks outright: Num Lock is now on, and the Caps Lock pressed above is off, as the
    // lower case A at the end shows.
    kb.set_locks(false, true, false);
    EXPECT_EQ(word_of({}, SDL_SCANCODE_KP_7), 0x4737);
    EXPECT_EQ(word_of({LSHIFT}, SDL_SCANCODE_KP_7), 0x4700);  // Shift with Num Lock: the cursor key
    EXPECT_EQ(word_of({}, SDL_SCANCODE_UP), 0x48E0);          // the cursor block is not affected
    EXPECT_EQ(word_of({}, SDL_SCANCODE_A), 0x1E61);
}

TEST_F(WindowKeyboardTest, AltAndThePadTypeACharacterByItsCode) {
    // The BIOS words typed by holding Alt over the digits, letting go of Alt last.
    auto alt_code = [&](std::initializer_list<SDL_Scancode> digits) {
        put(kb.press(ALT));
        for (SDL_Scancode d : digits) {
            put(kb.press(d));
            put(kb.release(d));
        }
        // The word comes only now, with the typed code as its character and scan code 0. A digit
        // that also gave a word of its own would make the list longer than expected.
        put(kb.release(ALT));
        std::vector<uint16_t> words;
        // Pops the raw words instead of calling poll_key, so that the zero scan code can be
        // checked too.
        for (uint16_t w; m.keyboard().pop(w);) words.push_back(w);
        return words;
    };
    using Words = std::vector<uint16_t>;
    // The digits add up in decimal: 1, 13, 130, which is 82h.
    EXPECT_EQ(alt_code({SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0}), Words{0x0082});
    EXPECT_EQ(alt_code({SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_4}), Words{0x00E0});
    // 257 - 256 = 1.
    EXPECT_EQ(alt_code({SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_7}), Words{0x0001});  // mod 256
    EXPECT_EQ(alt_code({SDL_SCANCODE_KP_0}), Words{});  // a code of 0 types nothing
    EXPECT_EQ(alt_code({}), Words{});                   // Alt alone types nothing
    // Through poll_key: 130 stays 82h.
    put(kb.press(ALT));
    // The digits are not let go here, so the code must be built from the presses alone.
    for (SDL_Scancode d : {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0}) put(kb.press(d));
    put(kb.release(ALT));
    EXPECT_EQ(codes(), Words{0x82});
}

TEST_F(WindowKeyboardTest, ShiftFlagsAreTheKeysHeldNow) {
    struct Case { std::initializer_list<SDL_Scancode> held; uint8_t flags; bool shift_held; };
    const Case cases[] = {
        {{}, 0x00, false},           {{RSHIFT}, 0x01, true},      {{LSHIFT}, 0x02, true},
        {{LSHIFT, RSHIFT}, 0x03, true}, {{CTRL}, 0x04, false},   {{RCTRL}, 0x04, false},
        {{ALT}, 0x08, false},        {{RALT, LSHIFT}, 0x0A, true},
    };
    for (const Case& c : cases) {
        for (SDL_Scancode k : c.held) kb.press(k);
        // Hands the keys held now to the machine, where shift_state() and shift_held() find them
        // without a word being typed. RALT with LSHIFT is 08h + 02h = 0Ah; shift_held() answers to
        // the two Shift bits only.
        m.keyboard().set_live_shift(kb.shift_flags());
        EXPECT_EQ(shift_state(), c.flags);
        EXPECT_EQ(shift_held() != 0, c.shift_held);
        kb.release_all();
    }
    // The toggles: Caps Lock, Num Lock, Scroll Lock and Insert.
    for (SDL_Scancode k : {SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_INSERT})
        kb.press(k);
    // The toggles fill the upper four bits; the lower four, for held keys, stay 0.
    EXPECT_EQ(kb.shift_flags(), 0xF0);
    kb.press(SDL_SCANCODE_INSERT);
    kb.press(SDL_SCANCODE_CAPSLOCK);
    // A second press turns Insert and Caps Lock off again, even with no release in between, and
    // leaves the bits of Num Lock and Scroll Lock.
    EXPECT_EQ(kb.shift_flags(), 0x30);
    // A Shift let go while the window had no keyboard is not held when it comes back.
    kb.press(LSHIFT);
    kb.release_all();
    // Masked because the two locks still on keep their upper bits through release_all().
    EXPECT_EQ(kb.shift_flags() & 0x0F, 0);
}

}  // namespace
