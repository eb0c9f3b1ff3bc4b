#include "src/training/test_text.h"

#include "src/morse/morse_table.h"
#include "src/shared/callsign_bank.h"
#include "src/shared/main_screen_state.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"
#include "src/training/random.h"
#include "src/training/text_out.h"

namespace {

constexpr int16_t CALLSIGN_MAX = 23;

char draw_character(int16_t lo, int16_t hi) {
    return char(main_screen.test_characters[random_in_range(lo, hi)]);
}

// What one character costs in dot units, with the gap after it.
int16_t character_cost(char c) { return int16_t(morse_units(uint8_t(c)) + settings.char_space); }

// One line of the bank: the line holding a drawn position, cut to 23 characters. A draw on a
// line feed gives the line after it; on or after the last line feed, an empty call sign.
void draw_callsign(char* buffer) {
    int32_t size = callsign_bank.bank_size;
    int32_t n = random_upto(size);
    while (n >= 0 && (n >= size || bank_byte(n) != '\n')) --n;
    ++n;
    int16_t k = 0;
    while (n < size && bank_byte(n) != '\n' && k < CALLSIGN_MAX) buffer[k++] = char(bank_byte(n++));
    buffer[k] = 0;
}

}  // namespace

void test_character_range(int16_t& lo, int16_t& hi) {
    switch (settings.test_mode) {
    case TEST_MODE_LETTER: lo = 0; hi = 25; break;  // A to Z
    case TEST_MODE_NUMBER: lo = 26; hi = 35; break; // 0 to 9
    case TEST_MODE_MIX: lo = 0; hi = 40; break;     // letters, figures and / ? , . =
    default: lo = 0; hi = 36; break;  // letters, figures and /
    }
}

void generate_test_text() {
    // Text Out fills the buffer from its file instead.
    if (settings.text_out_active) {
        text_out_fill();
        return;
    }
    seed_random();
    if (settings.test_mode == TEST_MODE_RUFZ_REAL) {
        generate_callsigns();
        return;
    }
    int16_t lo = 0, hi = 0;
    test_character_range(lo, hi);
    char* text = sent_text.text;
    int16_t i = 0;
    int16_t total = 0;
    while (int32_t(settings.speed) * 10 > total && i <= TEST_TEXT_LIMIT) {
        for (int g = 0; g < 5 && i <= TEST_TEXT_LIMIT; ++g) {
            char c = draw_character(lo, hi);
            // No character three times in a row, across groups as well.
            if (i >= 2 && text[i - 1] == text[i - 2])
                while (c == text[i - 1]) c = draw_character(lo, hi);
            text[i] = c;
            total = int16_t(total + character_cost(c));
            ++i;
        }
        if (i > TEST_TEXT_LIMIT) break;
        total = int16_t(total + settings.word_space - settings.char_space);
    }
    sent_text.sent_length = int16_t(i - 1);
    sent_text.send_position = 0;
}

void generate_callsigns() {
    char* text = sent_text.text;
    int16_t i = 0;
    int16_t total = 0;
    char call[25];
    while (int32_t(settings.speed) * 10 > total) {
        make_word(call, 3);
        for (const char* p = call; *p && i <= TEST_TEXT_LIMIT; ++p) {
            text[i] = *p;
            total = int16_t(total + character_cost(*p));
            ++i;
        }
        total = int16_t(total + settings.word_space - settings.char_space);
        text[i] = ' ';
        ++i;
        if (i > TEST_TEXT_LIMIT) break;
    }
    // The last space becomes the end of the text.
    text[i - 1] = 0;
    sent_text.sent_length = int16_t(i - 1);
    sent_text.send_position = 0;
}

void make_word(char* buffer, int16_t kind) {
    int16_t lo = 0, hi = 0;
    test_character_range(lo, hi);
    switch (kind) {
    case 0: {
        int16_t n = settings.hsm_word_length;
        for (int16_t k = 0; k < n; ++k) buffer[k] = draw_character(lo, hi);
        buffer[n > 0 ? n : 0] = 0;
        break;
    }
    case 1:
        for (int k = 0; k < 5; ++k) {
            buffer[k] = buffer[k + 6];
            buffer[k + 6] = buffer[k + 12];
            buffer[k + 12] = draw_character(lo, hi);
        }
        buffer[17] = 0;
        break;
    case 2:
        for (int k = 0; k < 17; ++k) buffer[k] = draw_character(lo, hi);
        buffer[5] = ' ';
        buffer[11] = ' ';
        buffer[17] = 0;
        break;
    case 3: draw_callsign(buffer); break;
    default: break;
    }
}

int16_t next_group(char* buffer) {
    for (int k = 0; k < 5; ++k) buffer[k] = sent_text.text[sent_text.send_position + k];
    buffer[5] = 0;
    sent_text.send_position = int16_t(sent_text.send_position + 5);
    if (sent_text.send_position + 1 < sent_text.sent_length) return 0;
    sent_text.send_position = 0;
    return -1;
}
