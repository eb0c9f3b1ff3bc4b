// libFuzzer target for the window's keyboard (key positions to BIOS words): any sequence of
// presses, releases, lock settings and focus losses. The shift flags are the modifiers held
// and the locks toggled; a press gives the word that the same key gives on a fresh keyboard
// with the same modifiers held and the same locks (nothing else of the past counts); a letter
// typed alone is its letter, in the case Shift and Caps Lock make; only the last Alt let go
// types, and what it types is the number keyed on the pad meanwhile, modulo 256.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "pc/window/pc_keyboard.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

constexpr SDL_Scancode kModifiers[6] = {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL,
                                        SDL_SCANCODE_RCTRL,  SDL_SCANCODE_LALT,   SDL_SCANCODE_RALT};

int modifier_index(SDL_Scancode k) {
    for (int i = 0; i < 6; ++i)
        if (kModifiers[i] == k) return i;
    return -1;
}

bool is_lock(SDL_Scancode k) {
    return k == SDL_SCANCODE_CAPSLOCK || k == SDL_SCANCODE_NUMLOCKCLEAR || k == SDL_SCANCODE_SCROLLLOCK;
}

// The digit of a number-pad key, or -1.
int pad_digit(SDL_Scancode k) {
    if (k == SDL_SCANCODE_KP_0) return 0;
    if (k >= SDL_SCANCODE_KP_1 && k <= SDL_SCANCODE_KP_9) return 1 + (k - SDL_SCANCODE_KP_1);
    return -1;
}

bool is_pad(SDL_Scancode k) { return pad_digit(k) >= 0 || k == SDL_SCANCODE_KP_PERIOD; }

// What the keyboard should be, kept apart from it.
struct Model {
    bool held[6] = {};
    bool caps = false, num = false, scroll = false;
    bool alt_typing = false;  // an Alt went down with no Alt held: a pad number may follow
    std::string digits;       // the pad digits keyed since

    bool shift() const { return held[0] || held[1]; }
    bool ctrl() const { return held[2] || held[3]; }
    bool alt() const { return held[4] || held[5]; }
    uint8_t flags(bool insert) const {
        uint8_t f = 0;
        if (held[1]) f |= pc::kShiftRight;
        if (held[0]) f |= pc::kShiftLeft;
        if (ctrl()) f |= pc::kShiftCtrl;
        if (alt()) f |= pc::kShiftAlt;
        if (scroll) f |= pc::kShiftScrollLock;
        if (num) f |= pc::kShiftNumLock;
        if (caps) f |= pc::kShiftCapsLock;
        if (insert) f |= pc::kShiftInsert;
        return f;
    }
    int alt_number() const {
        int n = 0;
        for (char d : digits) n = (n * 10 + (d - '0')) % 256;
        return n;
    }
};

// The word the key gives on a new keyboard with the model's locks and modifiers.
std::optional<uint16_t> fresh_press(const Model& m, SDL_Scancode key) {
    pc::PcKeyboard kb;
    kb.set_locks(m.caps, m.num, m.scroll);
    for (int i = 0; i < 6; ++i)
        if (m.held[i]) check(!kb.press(kModifiers[i]).has_value(), "a modifier gives no word");
    return kb.press(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    pc::PcKeyboard kb;
    Model m;
    for (size_t i = 0; i + 1 < size; i += 2) {
        uint8_t op = data[i] & 7;
        auto key = SDL_Scancode(((data[i] >> 3) & 1) << 8 | data[i + 1]);  // 0 to 511
        uint8_t before = kb.shift_flags();
        bool insert = (before & pc::kShiftInsert) != 0;
        if (op <= 3) {  // a press
            int mod = modifier_index(key);
            std::optional<uint16_t> fresh;
            bool compare = mod < 0 && !is_lock(key);
            if (compare) fresh = fresh_press(m, key);
            std::optional<uint16_t> word = kb.press(key);
            if (mod >= 0) {
                check(!word, "a modifier gives no word");
                if ((mod == 4 || mod == 5) && !m.alt()) {
                    m.alt_typing = true;
                    m.digits.clear();
                }
                m.held[mod] = true;
            } else if (key == SDL_SCANCODE_CAPSLOCK) {
                m.caps = !m.caps;
            } else if (key == SDL_SCANCODE_NUMLOCKCLEAR) {
                m.num = !m.num;
            } else if (key == SDL_SCANCODE_SCROLLLOCK) {
                m.scroll = !m.scroll;
            }
            if (is_lock(key)) check(!word, "a lock gives no word");
            if (compare) check(word == fresh, "a press gives the word a fresh keyboard gives");
            if (m.alt() && is_pad(key)) {
                check(!word, "a pad key with Alt types nothing yet");
                if (pad_digit(key) >= 0 && m.alt_typing) m.digits += char('0' + pad_digit(key));
            }
            if (word) {
                uint8_t ch = uint8_t(*word & 0xFF), scan = uint8_t(*word >> 8);
                check(scan != 0 || (key == SDL_SCANCODE_PAUSE && m.ctrl() && *word == 0),
                      "a pressed key has its scan code; only Ctrl+Break is the empty word");
                check(key == SDL_SCANCODE_PAUSE || pc::PcKeyboard::repeats(key), "a key that gives a word repeats");
                if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z && !m.ctrl() && !m.alt()) {
                    char lower = char('a' + (key - SDL_SCANCODE_A));
                    char expect = m.shift() != m.caps ? char(lower - 32) : lower;
                    check(ch == uint8_t(expect), "a letter alone is its letter in the case of Shift and Caps Lock");
                }
                if (m.alt() && !m.ctrl() && key != SDL_SCANCODE_SPACE)
                    check(ch == 0, "Alt with a key (but Space) gives an extended word");
            }
            // The Insert toggle is the only state a key other than a modifier or lock changes.
            bool insert_now = (kb.shift_flags() & pc::kShiftInsert) != 0;
            if (insert_now != insert)
                check(key == SDL_SCANCODE_INSERT || key == SDL_SCANCODE_KP_0, "only Insert toggles Insert");
            insert = insert_now;
        } else if (op <= 5) {  // a release
            int mod = modifier_index(key);
            if (mod >= 0) m.held[mod] = false;
            std::optional<uint16_t> word = kb.release(key);
            if ((mod == 4 || mod == 5) && !m.alt() && m.alt_typing) {
                int n = m.alt_number();
                bool typed = !m.digits.empty() && n != 0;
                check(word.has_value() == typed, "the last Alt let go types the pad number, if any");
                if (word) check(*word == uint16_t(n), "the number typed is the digits' value modulo 256");
                m.alt_typing = false;
                m.digits.clear();
            } else {
                check(!word, "only the last Alt let go types");
            }
        } else if (op == 6) {
            m.caps = data[i + 1] & 1;
            m.num = data[i + 1] & 2;
            m.scroll = data[i + 1] & 4;
            kb.set_locks(m.caps, m.num, m.scroll);
        } else {
            kb.release_all();
            for (bool& h : m.held) h = false;
            m.alt_typing = false;
            m.digits.clear();
        }
        check(kb.shift_flags() == m.flags(insert), "the shift flags are the keys held and the locks");
        check(!pc::PcKeyboard::repeats(SDL_Scancode(key)) || (modifier_index(key) < 0 && !is_lock(key)),
              "modifiers and locks do not repeat");
    }
    return 0;
}
