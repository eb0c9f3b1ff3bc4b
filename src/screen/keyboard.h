// Keyboard input for the polled loops: key codes folded from the BIOS key words, the Shift
// state, and Ctrl+C / Ctrl+Break made harmless.
#pragma once
#include <cstdint>

constexpr uint16_t KEY_NONE = 0;
constexpr uint16_t KEY_BACKSPACE = 8;
constexpr uint16_t KEY_TAB = 9;
constexpr uint16_t KEY_ENTER = 13;
constexpr uint16_t KEY_ESC = 27;
constexpr uint16_t KEY_SPACE = 32;
constexpr uint16_t KEY_CTRL_BACKSPACE = 127;
constexpr uint16_t KEY_SHIFT_TAB = 0x0F00;
constexpr uint16_t KEY_ALT_Q = 0x1000;
constexpr uint16_t KEY_ALT_W = 0x1100;
constexpr uint16_t KEY_ALT_R = 0x1300;
constexpr uint16_t KEY_ALT_P = 0x1900;
constexpr uint16_t KEY_ALT_A = 0x1E00;
constexpr uint16_t KEY_ALT_S = 0x1F00;
constexpr uint16_t KEY_ALT_F = 0x2100;
constexpr uint16_t KEY_ALT_K = 0x2500;
constexpr uint16_t KEY_ALT_Z = 0x2C00;
constexpr uint16_t KEY_ALT_V = 0x2F00;
constexpr uint16_t KEY_F1 = 0x3B00;
constexpr uint16_t KEY_F2 = 0x3C00;
constexpr uint16_t KEY_F3 = 0x3D00;
constexpr uint16_t KEY_F4 = 0x3E00;
constexpr uint16_t KEY_F5 = 0x3F00;
constexpr uint16_t KEY_F7 = 0x4100;
constexpr uint16_t KEY_F8 = 0x4200;
constexpr uint16_t KEY_F10 = 0x4400;
constexpr uint16_t KEY_UP = 0x4800;
constexpr uint16_t KEY_PGUP = 0x4900;
constexpr uint16_t KEY_LEFT = 0x4B00;
constexpr uint16_t KEY_RIGHT = 0x4D00;
constexpr uint16_t KEY_DOWN = 0x5000;
constexpr uint16_t KEY_PGDN = 0x5100;
constexpr uint16_t KEY_INS = 0x5200;
constexpr uint16_t KEY_DEL = 0x5300;
constexpr uint16_t KEY_CTRL_F7 = 0x6400;
constexpr uint16_t KEY_CTRL_F8 = 0x6500;
constexpr uint16_t KEY_CTRL_F9 = 0x6600;
constexpr uint16_t KEY_CTRL_F10 = 0x6700;
constexpr uint16_t KEY_ALT_F1 = 0x6800;
constexpr uint16_t KEY_ALT_F2 = 0x6900;
constexpr uint16_t KEY_ALT_F3 = 0x6A00;
constexpr uint16_t KEY_ALT_F4 = 0x6B00;
constexpr uint16_t KEY_ALT_F5 = 0x6C00;
constexpr uint16_t KEY_ALT_F7 = 0x6E00;
constexpr uint16_t KEY_ALT_F8 = 0x6F00;
constexpr uint16_t KEY_ALT_F9 = 0x7000;
constexpr uint16_t KEY_ALT_F10 = 0x7100;
constexpr uint16_t KEY_CTRL_TAB = 0x9400;

// The break setting: the int 23h vector DOS had before break_ignore, and the do-nothing
// handler (an IRET in the data segment) it points at meanwhile.
struct KeyboardState {
    uint32_t saved_break_vector = 0;
    uint32_t break_handler = 0;
    int16_t break_saved = 0;
};
extern KeyboardState keyboard_state;

uint16_t poll_key();
void drain_keys();
bool key_waiting();
uint16_t key_read();
uint8_t shift_state();
int16_t shift_held();
void break_ignore();
void break_default();
