// The tick-driven Morse sender: the element machine keys one character's dots and dashes, the
// text sender fetches characters, keeps the gaps and shows finished characters in the document.
#pragma once
#include <cstdint>

struct MorseSender {
    int16_t send_state = 0;         // 0 fetch, 1 character, 2 character gap, 3 closing word gap,
                                    // 4 closing character gap, 5 word gap for a space
    int16_t text_position = 0;      // next character to fetch
    int16_t element_state = 0;      // 0 between elements, 1 dot, 2 gap after dot, 3 dash, 4 gap after dash
    int16_t element_bits = 0;       // pattern shift register, bit 7 under test
    int16_t element_bit_count = 0;  // pattern bits consumed, 0 to 7
    int16_t dot_count = 0;
    int16_t dash_count = 0;
    int16_t char_gap_count = 0;
    int16_t word_gap_count = 0;
    int16_t sent_count = 0;         // test characters completely sent
};
extern MorseSender morse_sender;

// One tick of sending: 0 while busy, -1 on the tick the text is done or stopped at the
// document limit.
int16_t send_step(const char* text, int16_t word_gap_at_end, int16_t show_mode);
int16_t element_step();
int16_t dot_step();
int16_t dash_step();
int16_t char_gap_step();
int16_t word_gap_step();

// The document line and column of sent-text index k.
void sent_text_place(int16_t k, int16_t& line, int16_t& column);

// Drops the text being sent: tone off, the sender idle, the next text starts at its beginning.
void send_abandon();
