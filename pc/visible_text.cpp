/*
 * Copies text into a new string, passing printable ASCII and whole valid UTF-8 sequences and
 * writing any other byte as a four-character escape; both public functions share one loop and
 * differ in whether line feeds and tabs pass.
 */
#include "pc/visible_text.h"

#include <cstdint>
#include <cstdio>

namespace pc {

namespace {

// The length of the valid UTF-8 sequence of a printable character at s, or 0.
size_t printable_sequence(std::string_view s) {
    auto byte = [&](size_t i) { return uint8_t(s[i]); };
    uint8_t lead = byte(0);
    size_t len = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (len == 0 || s.size() < len) return 0;
    // Strips the length marker from the lead byte: E2h with len 3 is masked with 0Fh and leaves 2.
    uint32_t cp = lead & (0xFF >> (len + 1));
    for (size_t i = 1; i < len; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (byte(i) & 0x3F);
    }
    // Smallest code point for each length, which refuses overlong forms: E0 9F BF decodes to 7FFh,
    // below 800h.
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp < 0xA0) return 0;  // the C1 controls
    return len;
}

std::string visible(std::string_view text, bool keep_lines) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint8_t c = uint8_t(text[i]);
        if ((c >= 0x20 && c < 0x7F) || (keep_lines && (c == '\n' || c == '\t'))) {
            out += char(c);
            ++i;
            continue;
        }
        if (size_t len = c >= 0x80 ? printable_sequence(text.substr(i)) : 0) {
            out.append(text.substr(i, len));
            i += len;
            continue;
        }
        char esc[5];
        std::snprintf(esc, sizeof esc, "\\x%02X", c);
        out += esc;
        // One byte only, so a valid sequence starting right after a bad byte is still found.
        ++i;
    }
    return out;
}

}  // namespace

std::string visible_text(std::string_view text) { return visible(text, false); }
std::string visible_lines(std::string_view text) { return visible(text, true); }

}  // namespace pc
