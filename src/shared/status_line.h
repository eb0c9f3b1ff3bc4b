// The indicators of the main screen's top line and the "F1:Menu" key of its status line, each
// redrawn on its own whenever its value changes.
#pragma once
#include <cstdint>

void show_document_name();
void show_speed();
void show_auto_space();
void show_bank_and_capacity();
// "F1:Menu" on the status line: 70h while editing, 07h while a test series or Text Out runs.
void show_menu_key(uint8_t attr);
