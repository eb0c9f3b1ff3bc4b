#include "src/editor/printing.h"

#include "pc/pc.h"
#include "src/editor/copy_check.h"
#include "src/editor/document_files.h"
#include "src/screen/keyboard.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/main_screen_state.h"

namespace {
constexpr int16_t PRINTING_COLUMN = 58;
constexpr int16_t WINDOW_ROW = 10;
constexpr int16_t WINDOW_COL = 10;
// The status bits after a byte that say it was not taken: time-out, I/O error.
constexpr uint8_t NOT_TAKEN = 0x01 | 0x08;

// Row 1 of the print window for fault kinds 1 to 5.
const char* const FAULT_TEXTS[5] = {
    "Printer Time Out ", "Printer I/O Error", "Printer off line ", "Out of paper     ", "User Abortion    ",
};
constexpr const char* ABORT_QUESTION = "Abort?(Y/N)      ";

int16_t status_row() { return int16_t(screen.screen_rows - 1); }

uint8_t printer_status() {
    pc::Regs r{};
    r.ah = 0x02;
    r.dx = 0;
    pc::int86(0x17, r);
    return r.ah;
}

// Prints a byte; the status after it.
uint8_t printer_put(uint8_t c) {
    pc::Regs r{};
    r.ah = 0x00;
    r.al = c;
    r.dx = 0;
    pc::int86(0x17, r);
    return r.ah;
}

// One key by a blocking console read; an extended key's second byte is read with it, so that
// it cannot answer the next prompt.
int read_one_key() {
    int c = pc::con_getch();
    if (c == 0) pc::con_getch();
    return c;
}

uint8_t printed_as(uint8_t c) {
    switch (c) {
    case GLYPH_VERTICAL: return '|';
    case GLYPH_HORIZONTAL: return '-';
    case GLYPH_RULE_DOT: return '*';
    default: return c;
    }
}

void show_printing() { screen_put_text(status_row(), PRINTING_COLUMN, "Printing (ESC:Abort)", ATTR_REVERSE); }
void clear_printing() { screen_put_text(status_row(), PRINTING_COLUMN, "                    ", ATTR_NORMAL); }

// Lines from..to of the store as printed lines; false when the user aborted.
bool print_lines(int32_t from, int32_t to) {
    uint8_t* line = editor.line_buffer;
    for (int32_t n = from; n <= to; ++n) {
        line_store_get(line_store.xms_handle, line, 80, uint32_t(n) * 80u);
        line[79] = 0;
        trim_line(line);
        if (print_line() != 0) return false;
    }
    return true;
}

void finish_run(bool completed) {
    clear_printing();
    if (!completed) return;
    int16_t win = main_screen.print_window;
    window_put_text(win, 1, 1, "Print completed. ", ATTR_REVERSE);
    window_put_text(win, 2, 1, "  Hit Any Key.   ", ATTR_REVERSE);
    window_show(win, WINDOW_ROW, WINDOW_COL);
    drain_keys();
    read_one_key();
    window_hide(win);
}
}  // namespace

int16_t printer_error_prompt(int16_t kind) {
    int16_t win = main_screen.print_window;
    window_put_text(win, 1, 1, FAULT_TEXTS[kind - 1], ATTR_REVERSE);
    window_put_text(win, 2, 1, ABORT_QUESTION, ATTR_REVERSE);
    window_show(win, WINDOW_ROW, WINDOW_COL);
    drain_keys();
    int c = read_one_key();
    window_hide(win);
    return (c == 'Y' || c == 'y') ? -1 : 0;
}

int16_t print_line() {
    // At most 79 characters, CR LF and the 0 byte.
    uint8_t out[86];
    int16_t n = 0;
    for (const uint8_t* p = editor.line_buffer; *p != 0 && n < 79; ++p) out[n++] = printed_as(*p);
    out[n++] = 13;
    out[n++] = 10;
    out[n] = 0;

    for (const uint8_t* p = out; *p != 0;) {
        uint8_t s = printer_status();
        int16_t fault = 0;
        if (s & 0x01) fault = PRINT_TIME_OUT;
        else if (s & 0x08) fault = PRINT_IO_ERROR;
        else if (!(s & 0x10)) fault = PRINT_OFF_LINE;
        else if (s & 0x20) fault = PRINT_OUT_OF_PAPER;
        else if (s == PRINTER_READY) {
            // A byte the printer says it did not take (time-out or I/O error after it) goes
            // again, once the next reading's fault prompt has been answered.
            if ((printer_put(*p) & NOT_TAKEN) == 0) {
                ++p;
                continue;
            }
        }
        if (fault != 0 && printer_error_prompt(fault) == -1) return fault;
        if (poll_key() == KEY_ESC && printer_error_prompt(PRINT_USER_ABORT) == -1) return PRINT_USER_ABORT;
    }
    return 0;
}

void print_all() {
    show_printing();
    finish_run(print_lines(0, editor.last_line));
}

void print_selected_area() {
    show_printing();
    int16_t first = 0, last = 0;
    find_block(first, last);
    int32_t from = first > 0 ? first - 1 : 0;
    finish_run(print_lines(from, last));
}
