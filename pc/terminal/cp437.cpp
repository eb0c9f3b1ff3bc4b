/*
 * Translates between code page 437 bytes and what a terminal can show. One table gives the Unicode
 * character of each byte; cp437_utf8() encodes it, and cp437_from_unicode() searches the table the
 * other way. For terminals without these characters there are two poorer forms: the letter of the
 * terminal's line-drawing set, where one exists, and a plain ASCII look-alike, which exists for
 * every byte. The functions keep no state, so they can be called in any order.
 */
#include "pc/terminal/cp437.h"

namespace pc {

// Code page 437 as the PC's character generator draws it: 0 as a blank, the glyphs of the
// control codes 1-31 and 127, ASCII, and the upper half (accents, box drawing, Greek, maths).
const char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Returns the byte for a character, or -1 when there is none. Printable ASCII maps to itself and
// the rest is looked for in the upper half only: U+00E9 gives 130. The glyphs of the control codes
// are left out on purpose of the range, so U+00A7, which the table has at 21, gives -1.
int cp437_from_unicode(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return int(cp);
    for (int b = 128; b < 256; ++b)
        if (kCp437[b] == cp) return b;
    return -1;
}

namespace {
// ASCII look-alikes of bytes 0-31 and 127-255: letters without their accents, lines as
// "|", "-" and "+", shades and blocks as "#", arrows as "^v><".
constexpr char kAsciiLow[33] = " @@*****ooo%%!!*><|!PS_|^v><L-^v";
// Holds 129 characters and the closing zero, indexed by byte - 127. Position is all that ties a
// character to its byte, so one dropped or added in the middle shifts the look-alikes of all later
// bytes.
constexpr char kAsciiHigh[130] =
    "^CueaaaaceeeiiiAAEeEooouuyOUcLYP"  // 127-158
    "faiounNao?--24!<>###|++++++|++++"  // 159-190
    "+++++-++++++++=+++++++++++++####"  // 191-222
    "#aBGpSsutFOOd8fen=+><()/~o..Vn2#"  // 223-254
    " ";  // 255
}  // namespace

// Gives the letter that stands for the byte in the alternate character set of VT100-like
// terminals, as terminfo names them. The set has single lines only, so double and mixed forms fold
// into them: 201, a double top-left corner, gives 'l' just as 218 does.
char cp437_acs_letter(unsigned char b) {
    switch (b) {
        case 179: case 186: return 'x';                                    // vertical lines
        case 196: case 205: return 'q';                                    // horizontal lines
        case 218: case 201: case 213: case 214: return 'l';                // top-left corners
        case 191: case 187: case 183: case 184: return 'k';                // top-right corners
        case 192: case 200: case 211: case 212: return 'm';                // bottom-left corners
        case 217: case 188: case 189: case 190: return 'j';                // bottom-right corners
        case 195: case 204: case 198: case 199: return 't';                // tees pointing right
        case 180: case 185: case 181: case 182: return 'u';                // tees pointing left
        case 193: case 202: case 207: case 208: return 'v';                // tees pointing up
        case 194: case 203: case 209: case 210: return 'w';                // tees pointing down
        case 197: case 206: case 215: case 216: return 'n';                // crossings
        case 176: case 177: case 178: return 'a';                          // shades
        // Half blocks become full ones here, so the difference between 219 and 220 is lost.
        case 219: case 220: case 221: case 222: case 223: case 254: return '0';  // blocks
        case 7: case 249: case 250: return '~';                            // bullets
        case 248: return 'f';                                              // degree
        case 241: return 'g';                                              // plus-minus
        case 243: return 'y';                                              // less or equal
        case 242: return 'z';                                              // greater or equal
        case 227: return '{';                                              // pi
        case 156: return '}';                                              // pound sterling
        case 4: return '`';                                                // diamond
        case 24: case 30: return '-';                                      // up arrows
        case 25: case 31: return '.';                                      // down arrows
        case 26: case 16: return '+';                                      // right arrows
        case 27: case 17: return ',';                                      // left arrows
        // The number 0 means that the set has no such character; it is not the letter '0' that
        // stands for a block.
        default: return 0;
    }
}

// Returns one to three bytes of UTF-8. Byte 130 is U+00E9 and gives C3 A9; byte 196 is U+2500 and
// gives E2 94 80. Byte 0 comes out as a blank, because the table maps it to U+0020.
std::string cp437_utf8(unsigned char byte) {
    char32_t c = kCp437[byte];
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        // Three bytes are the longest form needed, since the table holds nothing above U+FFFF; a
        // higher entry would need a fourth.
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

char cp437_ascii(unsigned char b) {
    if (b >= 32 && b < 127) return char(b);
    if (b < 32) return kAsciiLow[b];
    // What is left is 127 to 255, so the index runs from 0 to 128: byte 196 reads index 69, a "-".
    return kAsciiHigh[b - 127];
}

}  // namespace pc
