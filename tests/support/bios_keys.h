// BIOS key words as the keyboard buffer holds them (scan code in the high byte, character in the
// low byte), for scripting keys on a test machine. The trainer's own key codes, folded from these
// words, are in src/screen/keyboard.h.
#pragma once
#include <cstdint>

namespace bios_keys {

constexpr uint16_t ENTER = 0x1C0D;
constexpr uint16_t ESC = 0x011B;
constexpr uint16_t BACKSPACE = 0x0E08;
constexpr uint16_t TAB = 0x0F09;
constexpr uint16_t SHIFT_TAB = 0x0F00;
constexpr uint16_t CTRL_TAB = 0x9400;
constexpr uint16_t UP = 0x4800;
constexpr uint16_t DOWN = 0x5000;
constexpr uint16_t LEFT = 0x4B00;
constexpr uint16_t RIGHT = 0x4D00;
constexpr uint16_t PGUP = 0x4900;
constexpr uint16_t PGDN = 0x5100;
constexpr uint16_t F1 = 0x3B00;
constexpr uint16_t F3 = 0x3D00;
constexpr uint16_t F5 = 0x3F00;
constexpr uint16_t F10 = 0x4400;
constexpr uint16_t SHIFT_F6 = 0x5900;  // its scan code is the code of "Y"
constexpr uint16_t ALT_F1 = 0x6800;
constexpr uint16_t ALT_F9 = 0x7000;
constexpr uint16_t ALT_F10 = 0x7100;
constexpr uint16_t ALT_P = 0x1900;
constexpr uint16_t ALT_Q = 0x1000;
constexpr uint16_t ALT_W = 0x1100;
constexpr uint16_t ALT_R = 0x1300;
constexpr uint16_t ALT_A = 0x1E00;
constexpr uint16_t ALT_F = 0x2100;
constexpr uint16_t ALT_Z = 0x2C00;
constexpr uint16_t ALT_V = 0x2F00;
constexpr uint16_t CAPITAL_A = 0x1E41;
constexpr uint16_t CAPITAL_N = 0x314E;
constexpr uint16_t CAPITAL_Y = 0x1559;
constexpr uint16_t SMALL_Y = 0x1579;

}  // namespace bios_keys
