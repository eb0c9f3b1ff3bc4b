// The one program-wide record of the user's settings and run-time switches, and the settings file.
#pragma once
#include <cstdint>

// The speed of tests and Text Out in PARIS characters per minute, and its step in the menu and
// between the tests of a series.
constexpr int16_t SPEED_MIN = 50;
constexpr int16_t SPEED_MAX = 1000;
constexpr int16_t SPEED_STEP = 10;

// The values of mask_mode: how much of the sent text a test shows while it is sent.
enum MaskMode : int16_t {
    MASK_FULL = 0,
    MASK_INDICATIVE = 1,
    MASK_PARTIAL = 2,
    MASK_NONE = 3,
    MASK_ONE_SHOT = 4,
};

// The values of test_mode: what a test sends.
enum TestMode : int16_t {
    TEST_MODE_LETTER = 0,
    TEST_MODE_NUMBER = 1,
    TEST_MODE_MIX = 2,
    TEST_MODE_RUFZ = 3,       // call signs made up from the pool
    TEST_MODE_RUFZ_REAL = 4,  // call signs from the bank
};

// The values of text_out_order: how Text Out reads its file.
enum TextOutOrder : int16_t {
    ORDER_NORMAL = 0,
    ORDER_RANDOM = 1,
    ORDER_SCRAMBLE = 2,
};

struct TrainerSettings {
    int16_t speed = 200;            // SPEED_MIN to SPEED_MAX
    int16_t word_space = 7;
    int16_t char_space = 3;
    int16_t mask_mode = MASK_ONE_SHOT;  // a MaskMode
    int16_t tone_hz = 800;
    int16_t test_mode = TEST_MODE_LETTER;  // a TestMode
    char txt_file_name[16] = "";
    char* text_out_file = nullptr;  // 17-byte buffer, sixteen blanks at start
    int16_t sound_board_present = 0;
    int16_t mask_length = 5;
    int16_t hsm_speed = 1000;
    int16_t hsm_tone_hz = 800;
    int16_t hsm_word_length = 1;
    int16_t alt_function_keys = 0;
    int16_t auto_space = -1;
    int16_t callsign_bank_ready = -1;
    int16_t text_out_active = 0;
    int16_t text_out_duration = 1;  // 1 "1 min", 2 "3 mins", 3 "5 mins"
    int16_t text_out_order = ORDER_NORMAL;  // a TextOutOrder
    char* key_alias = nullptr;      // 7-byte buffer: six alias characters and NUL
};
extern TrainerSettings settings;

// The six key aliases, each character sign-extended.
struct KeyAliases {
    int16_t alias_question = '?';
    int16_t alias_slash = '/';
    int16_t alias_comma = ',';
    int16_t alias_period = '.';
    int16_t alias_equals = '=';
    int16_t alias_star = '*';
};
extern KeyAliases aliases;

void settings_reset();  // initial values, with the two text buffers filled
void read_settings_file();
void apply_key_alias();
void write_settings_file();
