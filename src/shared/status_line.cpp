#include "src/shared/status_line.h"

#include <cstdio>

#include "src/screen/screen.h"
#include "src/shared/line_store.h"
#include "src/shared/settings.h"

void show_menu_key(uint8_t attr) { screen_put_text(int16_t(screen.screen_rows - 1), 4, "F1:Menu", attr); }

void show_speed() {
    char text[16];
    std::snprintf(text, sizeof text, "S%d", settings.speed);
    screen_put_text(0, 10, "     ", ATTR_REVERSE);
    screen_put_text(0, 10, text, ATTR_REVERSE);
}

void show_bank_and_capacity() {
    screen_put_text(0, 49, settings.callsign_bank_ready ? "RR On " : "RR Off", ATTR_REVERSE);
    char text[16];
    std::snprintf(text, sizeof text, "ML %d", line_store.document_lines);
    screen_put_text(0, 56, text, ATTR_REVERSE);
}

// A long name is cut at the end of the top line: text past column 79 would run on into the
// first document row and be stored with it. The terminal's or window's title follows the name.
void show_document_name() {
    char name[80 - 67 + 1] = {};
    for (size_t i = 0; i + 1 < sizeof name && settings.txt_file_name[i]; ++i) name[i] = settings.txt_file_name[i];
    screen_put_text(0, 67, "            ", ATTR_REVERSE);
    screen_put_text(0, 67, name, ATTR_REVERSE);
    screen_set_title(settings.txt_file_name);
}

void show_auto_space() { screen_put_text(0, 42, settings.auto_space ? "AS On " : "AS Off", ATTR_REVERSE); }
