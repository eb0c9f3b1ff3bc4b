/*
 * Checks how the decoder turns a terminal's bytes into key strokes, each a BIOS-style word
 * (usually scan code high, character low) and shift flags. Most tests are tables in which one byte
 * string must give exactly one stroke, run through expect_table. The others call the decoder
 * directly, for input that is incomplete, broken or holds several keys. decode hands over a whole
 * string with nothing to follow, while decode_key takes one step and is told whether to stop
 * waiting for more bytes.
 */
#include "pc/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using pc::KeyStroke;
constexpr uint8_t S = pc::kFlagLeftShift, C = pc::kFlagCtrl, A = pc::kFlagAlt;

struct Case {
    // Ends at the first NUL, so a key sent as byte 00h cannot stand in a table.
    const char* bytes;
    uint16_t word;
    uint8_t shift;
};

// Makes control and non-ASCII bytes readable in failure messages: ESC O P is shown as \x1BOP.
std::string show(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        char buf[8];
        std::snprintf(buf, sizeof buf, c < 0x20 || c >= 0x7F ? "\\x%02X" : "%c", c);
        out += buf;
    }
    return out;
}

std::vector<KeyStroke> decode(const std::string& s) {
    return pc::decode_keys(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

void expect_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        auto keys = decode(c.bytes);
        // Must be an ASSERT, since keys[0] below does not exist when nothing was decoded. It ends
        // this table at the first wrong count, while a wrong word or flag lets the remaining cases
        // run.
        ASSERT_EQ(keys.size(), 1u) << show(c.bytes);
        EXPECT_EQ(keys[0].word, c.word) << std::hex << show(c.bytes) << " gave " << keys[0].word;
        EXPECT_EQ(keys[0].shift, c.shift) << show(c.bytes);
    }
}

// Keys as every terminal sends them, without modifiers.
TEST(KeyDecoder, PlainBytes) {
    // "a" gives 1E61h, scan code 1Eh and character 61h. Shift is inferred from the character, as
    // for "Q" and "?". The two delete bytes cross over: 7Fh is plain Backspace with character 08h,
    // and 08h is Ctrl+Backspace with character 7Fh.
    expect_table({
        {"\x7F", 0x0E08, 0}, {"\x08", 0x0E7F, C}, {"\t", 0x0F09, 0}, {"\r", 0x1C0D, 0},
        {" ", 0x3920, 0},    {"q", 0x1071, 0},    {"Q", 0x1051, S},  {"a", 0x1E61, 0},
        {"z", 0x2C7A, 0},    {"0", 0x0B30, 0},    {"5", 0x0635, 0},  {"?", 0x353F, S},
        {"/", 0x352F, 0},    {",", 0x332C, 0},    {".", 0x342E, 0},  {"=", 0x0D3D, 0},
        {"+", 0x0D2B, S},    {"\x01", 0x1E01, C}, {"\x11", 0x1011, C}, {"\x1A", 0x2C1A, C},
        {"\x03", 0x2E03, C},  // Ctrl+C is a key
    });
    // The explicit length keeps the NUL, which a plain literal would lose as its end.
    auto keys = decode(std::string("\0", 1));  // Ctrl+Space: a space with Shift held
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], (KeyStroke{0x3920, S}));
}

// xterm's own sequences (normal and application cursor mode).
TEST(KeyDecoder, Xterm) {
    // The modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4, so 2 is Shift, 3 is Alt and 5 is
    // Ctrl. A meta byte is the character with its top bit set: E1h less 80h is 61h, hence Alt+A.
    expect_table({
        {"\x1BOP", 0x3B00, 0},       {"\x1BOQ", 0x3C00, 0},       {"\x1BOR", 0x3D00, 0},
        {"\x1BOS", 0x3E00, 0},       {"\x1B[15~", 0x3F00, 0},     {"\x1B[17~", 0x4000, 0},
        {"\x1B[18~", 0x4100, 0},     {"\x1B[19~", 0x4200, 0},     {"\x1B[20~", 0x4300, 0},
        {"\x1B[21~", 0x4400, 0},     {"\x1B[1;3P", 0x6800, A},    {"\x1B[1;3Q", 0x6900, A},
        {"\x1B[1;3R", 0x6A00, A},    {"\x1B[1;3S", 0x6B00, A},    {"\x1B[15;3~", 0x6C00, A},
        {"\x1B[18;3~", 0x6E00, A},   {"\x1B[19;3~", 0x6F00, A},   {"\x1B[20;3~", 0x7000, A},
        {"\x1B[21;3~", 0x7100, A},   {"\x1B[18;5~", 0x6400, C},   {"\x1B[19;5~", 0x6500, C},
        {"\x1B[20;5~", 0x6600, C},   {"\x1B[21;5~", 0x6700, C},   {"\x1B[1;5P", 0x5E00, C},
        {"\x1B[1;2P", 0x5400, S},    {"\x1B[A", 0x48E0, 0},       {"\x1B[B", 0x50E0, 0},
        {"\x1B[C", 0x4DE0, 0},       {"\x1B[D", 0x4BE0, 0},       {"\x1BOA", 0x48E0, 0},
        {"\x1BOD", 0x4BE0, 0},       {"\x1B[H", 0x47E0, 0},       {"\x1B[F", 0x4FE0, 0},
        {"\x1B[5~", 0x49E0, 0},      {"\x1B[6~", 0x51E0, 0},      {"\x1B[2~", 0x52E0, 0},
        {"\x1B[3~", 0x53E0, 0},      {"\x1B[1;5A", 0x8DE0, C},    {"\x1B[1;3D", 0x9B00, A},
        {"\x1B[1;2B", 0x50E0, S},    {"\x1B[Z", 0x0F00, S},       {"\x1BOM", 0xE00D, 0},
        {"\x1B[[A", 0x3B00, 0},      {"\x1B[1~", 0x47E0, 0},      {"\x1B[4~", 0x4FE0, 0},
        {"\xE1", 0x1E00, A},         {"\xF1", 0x1000, A},         {"\xF3", 0x1F00, A},  // meta byte
        {"\xF0", 0x1900, A},         {"\xF6", 0x2F00, A},         {"\xFA", 0x2C00, A},
    });
}

// xterm with modifyOtherKeys at level 2: ESC [ 27 ; modifier ; code ~ (xterm 379 sends Alt+A,
// Alt+Q, Ctrl+A, Ctrl+Tab, Shift+Space and Ctrl+Space so, Ctrl+Backspace as 08h).
TEST(KeyDecoder, XtermModifyOtherKeys) {
    // Modifiers add up here too: 6 is Shift and Ctrl, 4 is Shift and Alt, 7 is Ctrl and Alt, where
    // the word is the one for Alt. Ctrl+Space must report Shift, just as the NUL byte does.
    expect_table({
        {"\x1B[27;5;9~", 0x9400, C},   {"\x1B[27;2;9~", 0x0F00, S},  {"\x1B[27;3;113~", 0x1000, A},
        {"\x1B[27;3;119~", 0x1100, A}, {"\x1B[27;3;114~", 0x1300, A}, {"\x1B[27;3;112~", 0x1900, A},
        {"\x1B[27;3;97~", 0x1E00, A},  {"\x1B[27;3;115~", 0x1F00, A}, {"\x1B[27;3;102~", 0x2100, A},
        {"\x1B[27;3;107~", 0x2500, A}, {"\x1B[27;3;122~", 0x2C00, A}, {"\x1B[27;3;118~", 0x2F00, A},
        {"\x1B[27;5;97~", 0x1E01, C},  {"\x1B[27;5;127~", 0x0E7F, C}, {"\x1B[27;5;8~", 0x0E7F, C},
        {"\x1B[27;2;32~", 0x3920, S},  {"\x1B[27;5;32~", 0x3920, S},  {"\x1B[27;5;13~", 0x1C0A, C},
        {"\x1B[27;3;27~", 0x0100, A},  {"\x1B[27;6;65~", 0x1E01, S | C}, {"\x1B[27;4;65~", 0x1E00, S | A},
        {"\x1B[27;3;49~", 0x7800, A},  {"\x1B[27;7;113~", 0x1000, C | A},
    });
}

// tmux with extended keys forwards the CSI-u form: ESC [ code ; modifier u
TEST(KeyDecoder, TmuxExtendedKeys) {
    // A missing modifier means none, as in 127u. This form keeps Ctrl+I (1709h) apart from Tab
    // (0F09h), which share byte 09h otherwise. In 113:81 the key is the code before the colon.
    expect_table({
        {"\x1B[9;5u", 0x9400, C},    {"\x1B[9;2u", 0x0F00, S},    {"\x1B[113;3u", 0x1000, A},
        {"\x1B[97;3u", 0x1E00, A},   {"\x1B[118;3u", 0x2F00, A},  {"\x1B[97;5u", 0x1E01, C},
        {"\x1B[105;5u", 0x1709, C},  {"\x1B[127;5u", 0x0E7F, C},  {"\x1B[127u", 0x0E08, 0},
        {"\x1B[32;2u", 0x3920, S},   {"\x1B[13u", 0x1C0D, 0},     {"\x1B[27u", 0x011B, 0},
        {"\x1B[99;5u", 0x2E03, C},   {"\x1B[113:81;3u", 0x1000, A},
    });
}

// Alt as an ESC before the key (xterm's metaSendsEscape, tmux's M- keys).
TEST(KeyDecoder, EscPrefixedAlt) {
    // Some literals are split because a hex escape takes every hex digit after it: without the
    // split, the "a" would become part of the number. ESC followed by a final "[" or "O" is Alt
    // with that key, although the same two bytes begin longer sequences. For é the word stays
    // 0082h and Alt shows only in the flags.
    expect_table({
        {"\x1Bq", 0x1000, A},       {"\x1Bw", 0x1100, A},       {"\x1Br", 0x1300, A},
        {"\x1Bp", 0x1900, A},       {"\x1B" "a", 0x1E00, A},    {"\x1Bs", 0x1F00, A},
        {"\x1B" "f", 0x2100, A},    {"\x1Bk", 0x2500, A},       {"\x1Bz", 0x2C00, A},
        {"\x1Bv", 0x2F00, A},       {"\x1BQ", 0x1000, S | A},   {"\x1B\x7F", 0x0E00, A},
        {"\x1B\r", 0x1C00, A},      {"\x1B\t", 0xA500, A},      {"\x1B\x1B", 0x0100, A},
        {"\x1B\x1BOP", 0x6800, A},  {"\x1B\x1B[21~", 0x7100, A}, {"\x1B\x1B[A", 0x9800, A},
        {"\x1B" "1", 0x7800, A},    {"\x1B" "0", 0x8100, A},    {"\x1B[", 0x1A00, A},
        {"\x1BO", 0x1800, S | A},   {"\x1B\xC3\xA9", 0x0082, A},
    });
}

TEST(KeyDecoder, Utf8CharactersAsCodePageBytes) {
    // These words have scan code 0 and carry the code page byte alone.
    expect_table({
        {"\xC3\xA9", 0x0082, 0},  // é
        {"\xC3\x9C", 0x009A, 0},  // Ü
        {"\xE2\x96\x91", 0x00B0, 0},  // light shade
        {"\xCE\xB1", 0x00E0, 0},  // α comes as E0h, which the trainer reads as an extended key
    });
    EXPECT_TRUE(decode("\xE2\x82\xAC").empty());  // € is not on the code page
}

TEST(KeyDecoder, LoneEscWaitsThenIsEsc) {
    const uint8_t esc[] = {0x1B};
    // With the last argument false more bytes may still arrive, and 0 used bytes tells the caller
    // to keep these and ask again. With true the wait is over and the ESC counts as the key.
    pc::DecodeStep wait = pc::decode_key(esc, 1, false);
    EXPECT_EQ(wait.used, 0u);
    pc::DecodeStep late = pc::decode_key(esc, 1, true);
    EXPECT_EQ(late.used, 1u);
    ASSERT_TRUE(late.has_key);
    EXPECT_EQ(late.key.word, 0x011B);
    // One more byte could complete this as F5, ESC [ 15 ~.
    const uint8_t part[] = {0x1B, '[', '1', '5'};
    EXPECT_EQ(pc::decode_key(part, 4, false).used, 0u);  // more to come
    const uint8_t utf8[] = {0xC3};
    EXPECT_EQ(pc::decode_key(utf8, 1, false).used, 0u);
}

TEST(KeyDecoder, KeysInARowAndBrokenSequences) {
    // The ESC at the end has nothing after it, so it must come out as a key of its own.
    auto keys = decode("a\x1B[A\x1B[1;3Pb\x1B");
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].word, 0x1E61);
    EXPECT_EQ(keys[1].word, 0x48E0);
    EXPECT_EQ(keys[2].word, 0x6800);
    EXPECT_EQ(keys[3].word, 0x3062);
    EXPECT_EQ(keys[4].word, 0x011B);

    // after lists the words still expected once the broken sequence is dropped. The "x" behind
    // many of them (2D78h) shows that the decoder swallowed the sequence and no more, and is back
    // in step for the next key.
    struct Broken { const char* bytes; std::vector<uint16_t> after; } broken[] = {
        {"\x1B[99~x", {0x2D78}},          // unknown number
        {"\x1B[?1;2c" "x", {0x2D78}},     // a terminal's reply, not a key
        {"\x1B[1;5", {}},                 // truncated at the end
        {"\x1B[1\x01x", {0x1E01, 0x2D78}},  // a control byte breaks the sequence
        {"\x1B[27;5~x", {0x2D78}},        // modifyOtherKeys without a key code
        {"\x1B[0;5u", {}},
        {"\x1B[200~", {}},                // bracketed paste marker
        {"\x1B[999999999999999999999;3Px", {0x2D78}},
        {"\x1B[M", {}},
        {"\x1BOx", {}},
        {"\x1B[[Z", {}},
        {"\x1B[1;2;3;4;5Ax", {0x2D78}},  // more parameters than any key sends
    };
    for (const Broken& b : broken) {
        auto got = decode(b.bytes);
        std::vector<uint16_t> words;
        for (auto k : got) words.push_back(k.word);
        // Only the words are compared here, not the shift flags.
        EXPECT_EQ(words, b.after) << show(b.bytes);
    }

    // What becomes of the 200 digits is left open, within limits: the final "x" must come through,
    // and fewer than 20 keys in all means that the digits were not typed out one by one.
    std::string endless = "\x1B[" + std::string(200, '1') + "Ax";
    auto rest = decode(endless);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.back().word, 0x2D78);
    EXPECT_LT(rest.size(), 20u);
}

}  // namespace
