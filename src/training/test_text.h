// Test text: one minute of random groups or real call signs for the next timed test, the
// words of the practice mode, and reading the groups back one by one.
#pragma once
#include <cstdint>

// Generation stops once the text passes this index, whatever the budget.
constexpr int16_t TEST_TEXT_LIMIT = 3000;

// Index range into test_characters of the current test kind.
void test_character_range(int16_t& lo, int16_t& hi);

void generate_test_text();
void generate_callsigns();
// kind 0: hsm_word_length characters; 1: three groups shifted left by one, a new one at the
// end; 2: three new groups of five; 3: one call sign from the bank. buffer: 25 bytes or more.
void make_word(char* buffer, int16_t kind);
// The next five characters into buffer (six bytes); -1 when they were the last group.
int16_t next_group(char* buffer);
