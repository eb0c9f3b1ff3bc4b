/*
 * Turns key presses into BIOS words by looking the key up in a table of up to four words a key,
 * and choosing among them by the modifiers held and the lock toggles. press() deals with modifier
 * and lock keys itself, before the table, since they change state and yield no word. Where several
 * modifiers are held, Alt outranks Ctrl and Ctrl outranks Shift. Pad digits pressed under Alt
 * gather in alt_code_ from press to press, and release() hands the number over when the last Alt
 * comes up.
 */
#include "pc/window/pc_keyboard.h"

#include <array>

namespace pc {

namespace {

constexpr uint16_t kNo = 0xFFFF;  // the BIOS gives no word for this combination

// Decides which toggle press() consults: Caps Lock for letter, Num Lock for pad, neither for
// plain. none is the default, so a key the table never sets gives no word and does not repeat.
enum class Kind : uint8_t { none, plain, letter, pad };

// The words of one key: alone, with Shift, with Ctrl, with Alt. For a number-pad key, "shift"
// is its digit (Num Lock on, or Shift with Num Lock off) and pad_digit its value for Alt codes.
struct KeyDef {
    Kind kind = Kind::none;
    uint16_t plain = kNo, shift = kNo, ctrl = kNo, alt = kNo;
    int pad_digit = -1;
};

// Scan code high, character low: w(0x1E, 'a') is 1E61h.
uint16_t w(int scan, int ch) { return uint16_t(scan << 8 | ch); }

struct Table {
    // Indexed by SDL scan code, not by the BIOS scan code inside the words, so a key must be
    // range-checked before the lookup.
    std::array<KeyDef, SDL_NUM_SCANCODES> keys{};

    void set(SDL_Scancode k, uint16_t plain, uint16_t shift, uint16_t ctrl, uint16_t alt, Kind kind = Kind::plain) {
        keys[k] = {kind, plain, shift, ctrl, alt, -1};
    }
    void letter(SDL_Scancode k, int scan, char lower) {
        // ASCII capitals lie 32 below the small letters, and their low five bits are the control
        // character: 'a' (61h) gives 'A' (41h) and Ctrl+A (01h), hence the word 1E01h.
        int upper = lower - 32;
        set(k, w(scan, lower), w(scan, upper), w(scan, upper & 0x1F), w(scan, 0), Kind::letter);
    }
    // The Alt word stays kNo because press() takes Alt with a pad key as part of a character code
    // and never reads it.
    void pad(SDL_Scancode k, int scan, char digit, uint16_t ctrl, int value) {
        keys[k] = {Kind::pad, w(scan, 0), w(scan, digit), ctrl, kNo, value};
    }

    Table() {
        set(SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0x011B, 0x0100);
        // The digit row: Ctrl gives a word for 2 (NUL) and 6 (RS) only; Alt gives 78h-81h.
        const char shifted[] = "!@#$%^&*()";
        const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
                                       SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8,
                                       SDL_SCANCODE_9, SDL_SCANCODE_0};
        // i runs through the keys 1 to 9 and then 0, as their scan codes do (02h to 0Bh), so i is
        // 9 for the key 0.
        for (int i = 0; i < 10; ++i) {
            int scan = 0x02 + i;
            char digit = char(i == 9 ? '0' : '1' + i);
            uint16_t ctrl = i == 1 ? 0x0300 : i == 5 ? 0x071E : kNo;
            set(digits[i], w(scan, digit), w(scan, shifted[i]), ctrl, w(0x78 + i, 0));
        }
        set(SDL_SCANCODE_MINUS, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200);
        set(SDL_SCANCODE_EQUALS, 0x0D3D, 0x0D2B, kNo, 0x8300);
        set(SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00);
        set(SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0x9400, 0xA500);
        const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        const int first_scan[] = {0x10, 0x1E, 0x2C};
        // BIOS scan codes run along the keyboard rows, while SDL numbers the letters
        // alphabetically, so the two are worked out separately: 's' is second in its row and gets
        // 1Eh + 1 = 1Fh, but its slot is SDL_SCANCODE_A + 18.
        for (int r = 0; r < 3; ++r)
            for (int i = 0; rows[r][i] != 0; ++i) {
                char c = rows[r][i];
                letter(SDL_Scancode(SDL_SCANCODE_A + (c - 'a')), first_scan[r] + i, c);
            }
        set(SDL_SCANCODE_LEFTBRACKET, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00);
        set(SDL_SCANCODE_RIGHTBRACKET, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00);
        set(SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00);
        set(SDL_SCANCODE_SEMICOLON, 0x273B, 0x273A, kNo, 0x2700);
        set(SDL_SCANCODE_APOSTROPHE, 0x2827, 0x2822, kNo, 0x2800);
        set(SDL_SCANCODE_GRAVE, 0x2960, 0x297E, kNo, 0x2900);
        set(SDL_SCANCODE_BACKSLASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00);
        set(SDL_SCANCODE_NONUSHASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00);
        set(SDL_SCANCODE_COMMA, 0x332C, 0x333C, kNo, 0x3300);
        set(SDL_SCANCODE_PERIOD, 0x342E, 0x343E, kNo, 0x3400);
        set(SDL_SCANCODE_SLASH, 0x352F, 0x353F, kNo, 0x3500);
        set(SDL_SCANCODE_NONUSBACKSLASH, 0x565C, 0x567C, kNo, kNo);
        set(SDL_SCANCODE_SPACE, 0x3920, 0x3920, 0x3920, 0x3920);
        for (int i = 0; i < 10; ++i) {
            set(SDL_Scancode(SDL_SCANCODE_F1 + i), w(0x3B + i, 0), w(0x54 + i, 0), w(0x5E + i, 0), w(0x68 + i, 0));
        }
        set(SDL_SCANCODE_F11, 0x8500, 0x8700, 0x8900, 0x8B00);
        set(SDL_SCANCODE_F12, 0x8600, 0x8800, 0x8A00, 0x8C00);
        // The number pad: cursor keys with Num Lock off, digits with it on.
        pad(SDL_SCANCODE_KP_7, 0x47, '7', 0x7700, 7);
        pad(SDL_SCANCODE_KP_8, 0x48, '8', 0x8D00, 8);
        pad(SDL_SCANCODE_KP_9, 0x49, '9', 0x8400, 9);
        pad(SDL_SCANCODE_KP_4, 0x4B, '4', 0x7300, 4);
        pad(SDL_SCANCODE_KP_5, 0x4C, '5', 0x8F00, 5);
        pad(SDL_SCANCODE_KP_6, 0x4D, '6', 0x7400, 6);
        pad(SDL_SCANCODE_KP_1, 0x4F, '1', 0x7500, 1);
        pad(SDL_SCANCODE_KP_2, 0x50, '2', 0x9100, 2);
        pad(SDL_SCANCODE_KP_3, 0x51, '3', 0x7600, 3);
        pad(SDL_SCANCODE_KP_0, 0x52, '0', 0x9200, 0);
        // The point has no digit value, so under Alt it leaves the code typed so far as it is.
        pad(SDL_SCANCODE_KP_PERIOD, 0x53, '.', 0x9300, -1);
        set(SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700);
        set(SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00);
        set(SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00);
        set(SDL_SCANCODE_KP_ENTER, 0xE00D, 0xE00D, 0xE00A, 0xA600);
        set(SDL_SCANCODE_KP_DIVIDE, 0xE02F, 0xE02F, 0x9500, 0xA400);
        // The separate cursor block: E0h in the character byte.
        set(SDL_SCANCODE_UP, 0x48E0, 0x48E0, 0x8DE0, 0x9800);
        set(SDL_SCANCODE_DOWN, 0x50E0, 0x50E0, 0x91E0, 0xA000);
        set(SDL_SCANCODE_LEFT, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00);
        set(SDL_SCANCODE_RIGHT, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00);
        set(SDL_SCANCODE_HOME, 0x47E0, 0x47E0, 0x77E0, 0x9700);
        set(SDL_SCANCODE_END, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00);
        set(SDL_SCANCODE_PAGEUP, 0x49E0, 0x49E0, 0x84E0, 0x9900);
        set(SDL_SCANCODE_PAGEDOWN, 0x51E0, 0x51E0, 0x76E0, 0xA100);
        set(SDL_SCANCODE_INSERT, 0x52E0, 0x52E0, 0x92E0, 0xA200);
        set(SDL_SCANCODE_DELETE, 0x53E0, 0x53E0, 0x93E0, 0xA300);
    }
};

const Table& table() {
    // Built on the first call and shared by all keyboards; it is never changed afterwards.
    static const Table t;
    return t;
}

// Keeps the kNo marker from leaving this code as if it were a key word.
std::optional<uint16_t> word(uint16_t w) {
    if (w == kNo) return std::nullopt;
    return w;
}

}  // namespace

bool PcKeyboard::repeats(SDL_Scancode key) {
    return key >= 0 && key < SDL_NUM_SCANCODES && table().keys[key].kind != Kind::none;
}

void PcKeyboard::set_locks(bool caps, bool num, bool scroll) {
    caps_ = caps;
    num_ = num;
    scroll_ = scroll;
}

// The lock toggles and Insert stay as they are, since they do not depend on a key being held.
// Dropping the Alt code means an Alt release that arrives later types nothing.
void PcKeyboard::release_all() {
    left_shift_ = right_shift_ = left_ctrl_ = right_ctrl_ = left_alt_ = right_alt_ = false;
    alt_code_ = -1;
}

uint8_t PcKeyboard::shift_flags() const {
    uint8_t f = 0;
    if (right_shift_) f |= kShiftRight;
    if (left_shift_) f |= kShiftLeft;
    // Either Ctrl key sets the one Ctrl bit, and likewise for Alt; the two Shift keys have a bit
    // each.
    if (ctrl()) f |= kShiftCtrl;
    if (alt()) f |= kShiftAlt;
    if (scroll_) f |= kShiftScrollLock;
    if (num_) f |= kShiftNumLock;
    if (caps_) f |= kShiftCapsLock;
    if (insert_) f |= kShiftInsert;
    return f;
}

std::optional<uint16_t> PcKeyboard::press(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_LSHIFT: left_shift_ = true; return std::nullopt;
    case SDL_SCANCODE_RSHIFT: right_shift_ = true; return std::nullopt;
    case SDL_SCANCODE_LCTRL: left_ctrl_ = true; return std::nullopt;
    case SDL_SCANCODE_RCTRL: right_ctrl_ = true; return std::nullopt;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        // A new code begins only when no Alt was down, so pressing the second Alt, or a repeated
        // press of the first, keeps the digits already typed.
        if (!alt()) alt_code_ = -1;
        (key == SDL_SCANCODE_LALT ? left_alt_ : right_alt_) = true;
        return std::nullopt;
    case SDL_SCANCODE_CAPSLOCK: caps_ = !caps_; return std::nullopt;
    case SDL_SCANCODE_NUMLOCKCLEAR: num_ = !num_; return std::nullopt;
    case SDL_SCANCODE_SCROLLLOCK: scroll_ = !scroll_; return std::nullopt;
    case SDL_SCANCODE_PAUSE:
        // A word of 0 is a real result here and differs from none: the caller has something to
        // store.
        if (ctrl()) return uint16_t(0x0000);  // Ctrl+Break: the BIOS stores an empty word
        return std::nullopt;
    default: break;
    }
    if (key < 0 || key >= SDL_NUM_SCANCODES) return std::nullopt;
    const KeyDef& k = table().keys[key];
    switch (k.kind) {
    case Kind::none:
        return std::nullopt;
    case Kind::pad: {
        if (alt()) {
            // Decimal digits are added from the right and the sum kept to a byte at each step: 1,
            // 3, 0 gives 130, while 3, 0, 0 gives 300 and so 44. The first digit turns -1 into a
            // code, even if it is 0.
            if (k.pad_digit >= 0) alt_code_ = ((alt_code_ < 0 ? 0 : alt_code_) * 10 + k.pad_digit) & 0xFF;
            return std::nullopt;
        }
        if (ctrl()) return word(k.ctrl);
        // Shift reverses Num Lock: with both on or both off the key is a cursor key, otherwise a
        // digit.
        bool digit = num_ != shift();
        // Pad 0 acts as Insert only when it is not typing its digit.
        if (!digit && key == SDL_SCANCODE_KP_0) insert_ = !insert_;
        return digit ? k.shift : k.plain;
    }
    case Kind::letter:
        if (alt()) return word(k.alt);
        if (ctrl()) return word(k.ctrl);
        // Shift and Caps Lock cancel each other, so both together give the small letter.
        return (shift() != caps_) ? k.shift : k.plain;
    case Kind::plain:
        if (alt()) return word(k.alt);
        if (ctrl()) return word(k.ctrl);
        // Shift+Insert still yields its word but leaves the toggle alone.
        if (key == SDL_SCANCODE_INSERT && !shift()) insert_ = !insert_;
        return shift() ? word(k.shift) : word(k.plain);
    }
    return std::nullopt;
}

std::optional<uint16_t> PcKeyboard::release(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_LSHIFT: left_shift_ = false; break;
    case SDL_SCANCODE_RSHIFT: right_shift_ = false; break;
    case SDL_SCANCODE_LCTRL: left_ctrl_ = false; break;
    case SDL_SCANCODE_RCTRL: right_ctrl_ = false; break;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: {
        (key == SDL_SCANCODE_LALT ? left_alt_ : right_alt_) = false;
        // While the other Alt is still held the code stays pending, and more digits can follow.
        if (alt() || alt_code_ < 0) break;
        int code = alt_code_;
        // Cleared before the zero test, so a code is used up even when it types nothing.
        alt_code_ = -1;
        if (code == 0) break;  // the BIOS types nothing for a code of 0
        // The scan code byte is 0, which marks a typed code: 130 gives 0082h.
        return uint16_t(code);
    }
    default: break;
    }
    return std::nullopt;
}

}  // namespace pc
