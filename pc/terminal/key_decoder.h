// What a terminal sends, decoded into the key words of a PC keyboard: scan code in the high
// byte, character in the low byte (E0h for the separate cursor block, 0 for extended keys),
// with the shift flags that were held. Understands plain bytes, ESC-prefixed and meta-byte Alt,
// UTF-8, the CSI and SS3 forms of xterm, xterm's modifyOtherKeys (ESC [27;m;k~) and the
// CSI-u form (ESC [k;mu). A pure function: the same bytes always give the same keys.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

// Shift flags as int 16h function 12h reports them.
constexpr uint8_t kFlagLeftShift = 0x02;
constexpr uint8_t kFlagCtrl = 0x04;
constexpr uint8_t kFlagAlt = 0x08;

struct KeyStroke {
    uint16_t word;
    uint8_t shift;
    bool operator==(const KeyStroke&) const = default;
};

struct DecodeStep {
    size_t used;     // bytes taken; 0 only when the bytes begin a longer sequence and !final
    bool has_key;    // broken and unknown sequences are taken without a key
    KeyStroke key;
};

// Sequences longer than this are broken: they are dropped without a key, with the rest of
// their parameter bytes. A reader holding kMaxPending bytes or more decodes them as final.
constexpr size_t kMaxSequence = 32;
constexpr size_t kMaxPending = 1024;

// Decodes the keystroke at the start of bytes[0..n). final: no further byte follows soon (the
// lone-Esc wait has passed), so an unfinished sequence is settled now.
DecodeStep decode_key(const uint8_t* bytes, size_t n, bool final);

// Every keystroke in bytes, as if nothing followed them.
std::vector<KeyStroke> decode_keys(const uint8_t* bytes, size_t n);

}  // namespace pc
