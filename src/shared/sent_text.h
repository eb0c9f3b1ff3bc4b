// The text to be sent: room for 10000 characters and a NUL, its length and the read position
// of the next group.
#pragma once
#include <cstdint>

constexpr int16_t SENT_TEXT_SIZE = 10000;

struct SentText {
    char text[SENT_TEXT_SIZE + 1] = {};
    int16_t sent_length = 0;
    int16_t send_position = 0;
};
extern SentText sent_text;
