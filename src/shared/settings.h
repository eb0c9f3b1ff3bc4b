// The one program-wide record of the user's settings and run-time switches, and the settings file.
#pragma once
#include <cstdint>

struct TrainerSettings {
    int16_t speed = 200;
    int16_t word_space = 7;
    int16_t char_space = 3;
    int16_t mask_mode = 4;          // 0 Full, 1 Indicative, 2 Partial, 3 None, 4 One Shot
    int16_t tone_hz = 800;
    int16_t test_mode = 0;          // 0 Letter, 1 Number, 2 Mix, 3 Rufz, 4 Rufz(Real)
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
    int16_t text_out_order = 0;     // 0 Normal, 1 Random, 2 Scranble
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
