// The text of Text Out: an ordinary text file read in its own order, from a random place for
// each test, or as words in random order, one, three or five minutes of it a test.
#pragma once
#include <cstdint>

#include "pc/pc.h"

struct TextOut {
    pc::File* text_out_stream = nullptr;  // open for the whole run
    // The stream's end-of-file indicator: set by a read at the end, cleared by a seek.
    int16_t at_end = 0;
    int32_t text_budget = 0;  // one test in dot units
};
extern TextOut text_out;

// 0 when the file holds a sendable character (it is rewound); -1 after telling the user it does not.
int16_t text_is_usable();
// The text of one test into the sent text, from where the file stands.
void text_out_fill();
void fill_in_order();
void fill_scrambled();
// To a random place of a file of length bytes; word_seek then back to the start of a word.
void random_seek(int64_t length);
void word_seek(int64_t length);
// -1 while a Text Out file is open and its end-of-file indicator is set.
int16_t text_out_at_end();
// A fresh start: a file left open is closed.
void text_out_reset();
