#include "src/training/place_sent_text.h"

#include <cstring>

#include "src/editor/editor_view.h"
#include "src/morse/morse_sender.h"
#include "src/screen/screen.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/line_templates.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"
#include "src/training/test_text.h"
#include "src/training/timed_test_state.h"

namespace {

bool masked(int16_t final) { return final == 0 && settings.mask_mode != MASK_NONE; }

// Writes length characters (a group is also NUL-terminated) at a document line and column: on the screen when the line is in
// view (the screen is the editor's copy of those lines), else through the line store. false
// when the line lies beyond the document's room.
bool put_sent(int16_t line, int16_t column, const char* chars, int16_t length) {
    if (line >= line_store.document_lines) {
        editor.last_line = line_store.document_lines;
        return false;
    }
    if (editor.top_line <= line && line <= editor.top_line + screen.screen_rows - 3) {
        if (editor.last_line < line) editor.last_line = line;
        int16_t row = int16_t(line - editor.top_line + 1);
        if (length == 1) screen_put_char(row, column, uint8_t(chars[0]), ATTR_NORMAL);
        else screen_put_text(row, column, chars, ATTR_NORMAL);
        return true;
    }
    uint32_t offset = uint32_t(uint16_t(line)) * 80u;
    if (editor.last_line < line) {
        editor.last_line = line;
        std::memcpy(editor.line_buffer, templates.blank_line, 80);
    } else {
        line_store_get(line_store.xms_handle, editor.line_buffer, 80, offset);
    }
    std::memcpy(editor.line_buffer + column, chars, size_t(length));
    line_store_put(line_store.xms_handle, editor.line_buffer, 80, offset);
    return true;
}

void place_groups(int16_t final) {
    char group[6];
    int16_t b = 0;
    for (;;) {
        int16_t last = next_group(group);
        if (masked(final)) std::memcpy(group, "*****", 5);
        int16_t line = int16_t(b / 6 + editor.test_first_line);
        int16_t column = int16_t((b % 6) * 6 + SENT_COLUMN);
        if (!put_sent(line, column, group, 5)) break;
        ++b;
        if (last) break;
    }
    // What did not fit is not sent either.
    if (5 * b < sent_text.sent_length) {
        sent_text.sent_length = int16_t(5 * b);
        sent_text.text[5 * b] = 0;
    }
}

void place_characters(int16_t final) {
    int16_t k = 0;
    for (; k < sent_text.sent_length; ++k) {
        char ch = sent_text.text[k];
        if (masked(final) && ch != ' ') ch = '*';
        int16_t line = int16_t(k / 36 + editor.test_first_line);
        int16_t column = int16_t(k % 36 + SENT_COLUMN);
        if (!put_sent(line, column, &ch, 1)) break;
    }
    if (k < sent_text.sent_length) {
        sent_text.sent_length = k;
        sent_text.text[k] = 0;
    }
}

}  // namespace

void place_sent_text(int16_t final) {
    if (final == 0) {
        // A full document opens no block; the test then leaves the earlier blocks alone.
        timed_test.block_open = editor.last_line < line_store.document_lines ? -1 : 0;
        editor_begin_test();
    }
    sent_text.send_position = 0;
    if (!timed_test.block_open) return;
    if (text_layout()) place_characters(final);
    else place_groups(final);
    sent_text.send_position = 0;
}
