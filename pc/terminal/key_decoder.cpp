#include "pc/terminal/key_decoder.h"

#include "pc/terminal/cp437.h"

namespace pc {

namespace {

constexpr uint8_t kEsc = 0x1B;

// Modifiers as xterm numbers them (its parameter minus one).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

enum Special {
    kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
    kTab, kEnter, kEscape, kBackspace, kPadEnter, kSpecialCount
};

// Words of each key: plain, with Shift, with Ctrl, with Alt.
struct Words { uint16_t plain, shift, ctrl, alt; };
constexpr Words kSpecialWords[kSpecialCount] = {
    {0x48E0, 0x48E0, 0x8DE0, 0x9800}, {0x50E0, 0x50E0, 0x91E0, 0xA000},
    {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}, {0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
    {0x47E0, 0x47E0, 0x77E0, 0x9700}, {0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {0x49E0, 0x49E0, 0x84E0, 0x9900}, {0x51E0, 0x51E0, 0x76E0, 0xA100},
    {0x52E0, 0x52E0, 0x92E0, 0xA200}, {0x53E0, 0x53E0, 0x93E0, 0xA300},
    {0x3B00, 0x5400, 0x5E00, 0x6800}, {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00}, {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00}, {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00}, {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000}, {0x4400, 0x5D00, 0x6700, 0x7100},
    {0x8500, 0x8700, 0x8900, 0x8B00}, {0x8600, 0x8800, 0x8A00, 0x8C00},
    {0x0F09, 0x0F00, 0x9400, 0xA500}, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {0x011B, 0x011B, 0x011B, 0x0100}, {0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {0xE00D, 0xE00D, 0xE00A, 0xA600},
};

// Scan codes of the US layout for ASCII 32..126 (both characters of a key share its code).
constexpr uint8_t kAsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // space../
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,                                      // 0..9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                                                        // :..@
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                    // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                    // N..Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                                              // [..`
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                    // a..m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                    // n..z
    0x1A, 0x2B, 0x1B, 0x29,                                                                          // {..~
};

bool is_shifted_ascii(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return true;
    for (char s : "!\"#$%&()*+:<>?@^_{|}~")
        if (s != 0 && uint32_t(s) == c) return true;
    return false;
}

uint8_t flags_of(int mods) {
    uint8_t f = 0;
    if (mods & kShift) f |= kFlagLeftShift;
    if (mods & kCtrl) f |= kFlagCtrl;
    if (mods & (kAlt | kMeta)) f |= kFlagAlt;
    return f;
}

// A decoded key before it becomes a word: a special key, or a character (ASCII, or a code
// page byte 128-255), with modifiers.
struct Key {
    bool special;
    uint32_t code;
    int mods;
};

bool word_of(const Key& k, KeyStroke& out) {
    int mods = k.mods;
    if (mods & kMeta) mods |= kAlt;
    if (k.special) {
        const Words& w = kSpecialWords[k.code];
        out.word = (mods & kAlt) ? w.alt : (mods & kCtrl) ? w.ctrl : (mods & kShift) ? w.shift : w.plain;
        out.shift = flags_of(mods);
        return true;
    }
    uint32_t c = k.code;
    if (c >= 0x80) {  // a code page character typed as such: no scan code
        if (c > 0xFF) return false;
        out = {uint16_t(c), flags_of(mods)};
        return true;
    }
    if (c < 0x20 || c == 0x7F) return false;
    if ((mods & kShift) && c >= 'a' && c <= 'z') c -= 32;
    if (is_shifted_ascii(c)) mods |= kShift;
    uint8_t scan = kAsciiScan[c - 0x20];
    out.shift = flags_of(mods);
    if (c == ' ') {
        // Ctrl+Space stands in for Shift+Space where the terminal cannot report the latter.
        if (mods & kCtrl) out.shift = uint8_t((out.shift | kFlagLeftShift) & ~kFlagCtrl);
        out.word = 0x3920;
        return true;
    }
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (mods & kAlt) {
        if (c >= '1' && c <= '9') out.word = uint16_t((0x78 + (c - '1')) << 8);
        else if (c == '0' || c == ')') out.word = 0x8100;
        else if (scan >= 0x02 && scan <= 0x0A) out.word = uint16_t((0x78 + (scan - 0x02)) << 8);  // !@#..( 
        else if (scan == 0x0C) out.word = 0x8200;
        else if (scan == 0x0D) out.word = 0x8300;
        else out.word = uint16_t(scan << 8);
        return true;
    }
    if (mods & kCtrl) {
        if (letter) { out.word = uint16_t(scan << 8 | ((c & 0x1F))); return true; }
        switch (c) {
        case '[': case '{': out.word = 0x1A1B; return true;
        case ']': case '}': out.word = 0x1B1D; return true;
        case '\\': case '|': out.word = 0x2B1C; return true;
        case '2': case '@': out.word = 0x0300; return true;
        case '6': case '^': out.word = 0x071E; return true;
        case '-': case '_': out.word = 0x0C1F; return true;
        default: return false;  // the BIOS gives no key for these
        }
    }
    out.word = uint16_t(scan << 8 | c);
    return true;
}

// A single byte below 80h as a key.
Key key_of_byte(uint8_t b) {
    switch (b) {
    case 0x00: return {false, ' ', kCtrl};
    case 0x08: return {true, kBackspace, kCtrl};
    case 0x09: return {true, kTab, 0};
    case 0x0A: return {true, kEnter, kCtrl};
    case 0x0D: return {true, kEnter, 0};
    case 0x1B: return {true, kEscape, 0};
    case 0x1C: return {false, '\\', kCtrl};
    case 0x1D: return {false, ']', kCtrl};
    case 0x1E: return {false, '^', kCtrl};
    case 0x1F: return {false, '_', kCtrl};
    case 0x7F: return {true, kBackspace, 0};
    default: break;
    }
    if (b < 0x20) return {false, uint32_t('a' + b - 1), kCtrl};
    return {false, b, 0};
}

// A key code of the CSI-u and modifyOtherKeys forms (a Unicode code point).
bool key_of_code(uint32_t code, int mods, Key& k) {
    switch (code) {
    case 8: k = {true, kBackspace, mods | kCtrl}; return true;
    case 9: k = {true, kTab, mods}; return true;
    case 13: k = {true, kEnter, mods}; return true;
    case 27: k = {true, kEscape, mods}; return true;
    case 127: k = {true, kBackspace, mods}; return true;
    default: break;
    }
    if (code >= 0x20 && code < 0x7F) { k = {false, code, mods}; return true; }
    if (code >= 0x80) {
        int b = cp437_from_unicode(char32_t(code));
        if (b < 0) return false;
        k = {false, uint32_t(b), mods};
        return true;
    }
    return false;
}

int mods_of(long param) { return param >= 2 ? int((param - 1) & 0x0F) : 0; }

// A sequence taken from the input: its length, and the key it gives if any.
struct Parsed {
    size_t used;
    bool has_key;
    Key key;
};
Parsed none(size_t used) { return {used, false, {}}; }
Parsed with(size_t used, const Key& k) { return {used, true, k}; }

// Final bytes of cursor keys in CSI and SS3 forms.
int cursor_final(uint8_t f) {
    switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return -1;
    }
}

int tilde_key(long n) {
    switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return int(kF1 + (n - 11));
    case 17: case 18: case 19: case 20: case 21: return int(kF6 + (n - 17));
    case 23: return kF11;
    case 24: return kF12;
    default: return -1;
    }
}

// ESC [ or ESC O and what follows, from p[start]. Parameters are numbers split by ';'
// (a ':' sub-parameter is skipped); a private marker or an intermediate byte makes the
// sequence one that no key sends.
Parsed decode_csi(const uint8_t* p, size_t n, bool final, bool ss3) {
    size_t i = 2;
    if (!ss3 && i < n && p[i] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
        if (i + 1 >= n) return final ? none(n) : none(0);
        uint8_t f = p[i + 1];
        if (f >= 'A' && f <= 'E') return with(i + 2, Key{true, uint32_t(kF1 + (f - 'A')), 0});
        return none(f >= 0x40 && f <= 0x7E ? i + 2 : i + 1);
    }
    long params[4] = {0, 0, 0, 0};
    int count = 0;
    bool sub = false, odd = false;
    for (; i < n; ++i) {
        if (i >= kMaxSequence) {
            // Too long for a key: drop it with the rest of its parameters and its final byte.
            while (i < n && p[i] >= 0x20 && p[i] <= 0x3F) ++i;
            if (i == n) return final ? none(n) : none(0);
            return none(p[i] >= 0x40 && p[i] <= 0x7E ? i + 1 : i);
        }
        uint8_t b = p[i];
        if (b >= '0' && b <= '9') {
            if (!sub && count < 4 && params[count] < 100000000) params[count] = params[count] * 10 + (b - '0');
        } else if (b == ';') {
            ++count;
            sub = false;
        } else if (b == ':') {
            sub = true;
        } else if (b >= 0x3C && b <= 0x3F) {
            odd = true;  // private parameter marker
        } else if (b >= 0x20 && b <= 0x2F) {
            odd = true;  // intermediate byte
        } else if (b >= 0x40 && b <= 0x7E) {
            break;
        } else {
            return none(i);  // not part of a sequence: dropped up to here
        }
    }
    if (i >= n) return final ? none(n) : none(0);
    uint8_t f = p[i];
    size_t used = i + 1;
    if (odd || count >= 4) return none(used);  // no key sends more than three parameters
    int nparams = count + 1;
    if (ss3) {
        int mods = mods_of(params[count]);  // ESC O 5 P or ESC O 1;5 P
        if (f == 'M') return with(used, Key{true, kPadEnter, mods});
        int key = cursor_final(f);
        if (key < 0) return none(used);
        return with(used, Key{true, uint32_t(key), mods});
    }
    int mods = nparams >= 2 ? mods_of(params[1]) : 0;
    if (f == '~') {
        if (params[0] == 27) {  // modifyOtherKeys: ESC [ 27 ; m ; k ~
            Key k{};
            if (nparams < 3 || !key_of_code(uint32_t(params[2]), mods, k)) return none(used);
            return with(used, k);
        }
        int key = tilde_key(params[0]);
        if (key < 0) return none(used);
        return with(used, Key{true, uint32_t(key), mods});
    }
    if (f == 'u') {  // CSI-u: ESC [ k ; m u
        Key k{};
        if (!key_of_code(uint32_t(params[0]), mods, k)) return none(used);
        return with(used, k);
    }
    if (params[0] > 1) return none(used);  // cursor keys and F1-F4 have 1 or nothing there
    if (f == 'Z') return with(used, Key{true, kTab, mods | kShift});
    int key = cursor_final(f);
    if (key < 0) return none(used);
    return with(used, Key{true, uint32_t(key), mods});
}

// Length of the UTF-8 sequence a lead byte starts, or 0 when it starts none.
size_t utf8_length(uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// A byte of 80h or more: a UTF-8 character, or else xterm's meta byte (Alt + the low 7 bits).
// used = 0: the start of a UTF-8 sequence whose remaining bytes have not come yet.
Parsed decode_high(const uint8_t* p, size_t n, bool final, int extra_mods) {
    size_t len = utf8_length(p[0]);
    if (len != 0) {
        uint32_t cp = p[0] & (0xFF >> (len + 1));
        size_t i = 1;
        for (; i < len && i < n; ++i) {
            if ((p[i] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (i == len) {
            bool overlong = (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
            if (!overlong && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                Key k{};
                if (!key_of_code(cp, extra_mods, k)) return none(len);
                return with(len, k);
            }
        } else if (i == n && !final) {
            return none(0);
        }
    }
    Key k = key_of_byte(uint8_t(p[0] & 0x7F));
    k.mods |= kAlt | extra_mods;
    return with(1, k);
}

Parsed decode_at(const uint8_t* p, size_t n, bool final, bool alt_prefix_allowed) {
    uint8_t b = p[0];
    if (b >= 0x80) return decode_high(p, n, final, 0);
    if (b != kEsc) return with(1, key_of_byte(b));
    if (n == 1) return final ? with(1, Key{true, kEscape, 0}) : none(0);
    uint8_t b1 = p[1];
    if (b1 == '[' || b1 == 'O') {
        if (n == 2 && final) return with(2, Key{false, b1, kAlt});  // Alt+[ or Alt+O
        return decode_csi(p, n, final, b1 == 'O');
    }
    if (!alt_prefix_allowed) return with(1, Key{true, kEscape, 0});
    // ESC before a key is Alt with that key (ESC ESC [A is Alt+Up, ESC ESC is Alt+Esc).
    Parsed inner = b1 >= 0x80 ? decode_high(p + 1, n - 1, final, kAlt) : decode_at(p + 1, n - 1, final, false);
    if (inner.used == 0) return inner;
    inner.used += 1;
    inner.key.mods |= kAlt;
    return inner;
}

}  // namespace

DecodeStep decode_key(const uint8_t* bytes, size_t n, bool final) {
    DecodeStep step{0, false, {0, 0}};
    if (n == 0) return step;
    Parsed p = decode_at(bytes, n, final, true);
    step.used = p.used;
    step.has_key = p.has_key && word_of(p.key, step.key);
    return step;
}

std::vector<KeyStroke> decode_keys(const uint8_t* bytes, size_t n) {
    std::vector<KeyStroke> keys;
    size_t at = 0;
    while (at < n) {
        DecodeStep s = decode_key(bytes + at, n - at, true);
        if (s.used == 0) break;  // cannot happen when final
        if (s.has_key) keys.push_back(s.key);
        at += s.used;
    }
    return keys;
}

}  // namespace pc
