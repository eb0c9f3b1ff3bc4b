// The tick-driven Morse sender: the element machine keys one character's dots and dashes, the
// text sender fetches characters, keeps the gaps and shows finished characters in the document.
#pragma once
#include <cstdint>

// The text sender's states.
enum SendState : int16_t {
    SEND_FETCH = 0,             // the next character of the text, or its end
    SEND_CHARACTER = 1,         // keying a character's elements
    SEND_CHAR_GAP = 2,          // the gap before the next character
    SEND_CLOSING_WORD_GAP = 3,  // the word gap after the text's last character
    SEND_CLOSING_CHAR_GAP = 4,  // the character gap after the text's last character
    SEND_SPACE = 5,             // the word gap of a space
};

// The element machine's states.
enum ElementState : int16_t {
    ELEMENT_IDLE = 0,  // between elements
    ELEMENT_DOT = 1,
    ELEMENT_DOT_GAP = 2,
    ELEMENT_DASH = 3,
    ELEMENT_DASH_GAP = 4,
};

struct MorseSender {
    int16_t send_state = SEND_FETCH;       // a SendState
    int16_t text_position = 0;             // next character to fetch
    int16_t element_state = ELEMENT_IDLE;  // an ElementState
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

// True when sent text takes the text layout (36 characters a line: call signs from the bank and
// Text Out), false for the group layout (six groups of five a line).
bool text_layout();
// The document line and column of sent-text index k, in the layout text_layout picks (the
// sender shows one character there; place_sent_text writes the whole text at once).
void sent_text_place(int16_t k, int16_t& line, int16_t& column);

// Drops the text being sent: tone off, the sender idle, the next text starts at its beginning.
void send_abandon();
