// High Speed Morse practice: one short word sent again and again at up to 2000 characters per
// minute, typed back by the user, with automatic modes that climb, fall or repeat.
#pragma once
#include <cstdint>

constexpr int16_t HSM_MAX_SPEED = 2000;
constexpr int16_t HSM_MIN_SPEED = 50;
constexpr int16_t HSM_MAX_TONE = 9999;
constexpr int16_t HSM_MIN_TONE = 10;
constexpr int16_t HSM_MAX_LENGTH = 24;
constexpr int16_t HSM_INPUT_WIDTH = 24;  // the input and word rows of the info window

// The state of one practice; run_high_speed_morse starts it afresh.
struct HighSpeedMorse {
    char practice_word[31] = {};
    char practice_input[31] = {};
    int16_t typed_count = 0;
    int16_t three_words = 0;        // chars/3words: three groups of five
    int16_t saved_word_length = 0;  // hsm_word_length from before chars/3words
    int16_t auto_mode = 0;          // 0 manual, 1 to 6 the automatic modes
    int16_t saved_speed = 0;        // hsm_speed and hsm_word_length from before the automatic mode
    int16_t saved_length = 0;
    int16_t repeat_count = 0;       // sendings of the current word in modes 5 and 6
    int16_t paused = 0;             // the pause after a sending is running
    int16_t pause_ticks = 0;
    int16_t leaving = 0;            // Esc in manual mode: the practice ends after this tick
};
extern HighSpeedMorse high_speed_morse;

void run_high_speed_morse();
// Speed, tone and word length into rows 1 to 3 of the info window.
void show_practice_values();
// Where typed character c stands in the input: with chars/3words a blank between the groups.
int16_t practice_input_position(int16_t c);
