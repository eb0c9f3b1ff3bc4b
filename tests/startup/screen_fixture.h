// A trainer brought up to its main screen on a test machine, without the start-up report:
// memory for the document, the windows, the main screen and the editor started on the
// document named UNTITLED.TXT. Keys are typed as BIOS key words.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "pc/test/test_machine.h"

namespace screen_fixture {

constexpr uint16_t ENTER = 0x1C0D;
constexpr uint16_t ESC = 0x011B;
constexpr uint16_t BACKSPACE = 0x0E08;
constexpr uint16_t UP = 0x4800;
constexpr uint16_t DOWN = 0x5000;
constexpr uint16_t LEFT = 0x4B00;
constexpr uint16_t RIGHT = 0x4D00;
constexpr uint16_t F1 = 0x3B00;
constexpr uint16_t F10 = 0x4400;
constexpr uint16_t ALT_F9 = 0x7000;
constexpr uint16_t ALT_F10 = 0x7100;

// Memory plan, windows, main screen; the editor is started when start_editor is set.
void bring_up(pc::TestMachine& m, bool start_editor = true);
// Keys are typed 1 ms apart (the BIOS buffer holds only 15), in order.
void press(pc::TestMachine& m, uint16_t key);
// The next key is typed no earlier than t_ns (start-up of the whole program takes 3 s).
void type_from(pc::TestMachine& m, uint64_t t_ns);
// A key typed at the same moment as the one before it.
void press_together(pc::TestMachine& m, uint16_t key);
void type(pc::TestMachine& m, std::initializer_list<uint16_t> keys);
void type_text(pc::TestMachine& m, const std::string& text);
// Each character 50 ms after the one before, for prompts that first drop the keys waiting.
void type_later(pc::TestMachine& m, const std::string& text);

// Characters and attributes of the text screen.
std::string screen_text(int16_t row, int16_t col, int16_t length);
uint8_t screen_attr(int16_t row, int16_t col);
// Characters of a window's content plane.
std::string window_text(int16_t win, int16_t row, int16_t col, int16_t length);
uint8_t window_attr(int16_t win, int16_t row, int16_t col);

}  // namespace screen_fixture
