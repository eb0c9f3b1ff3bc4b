#include "src/editor/document_files.h"

#include <cstdio>
#include <cstring>

#include "src/editor/editor_view.h"
#include "src/screen/screen.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/line_templates.h"
#include "src/shared/settings.h"

namespace {
constexpr int16_t SAVE_LABEL_COLUMN = 20;
constexpr int16_t MESSAGE_COLUMN = 58;
constexpr const char* MESSAGE_BLANKS = "                 ";  // 17

int16_t status_row() { return int16_t(screen.screen_rows - 1); }

// The new document is written under this name first and replaces the old file only when it is
// complete: the same name with the extension $$$.
void scratch_name(const char* name, char* out, size_t size) {
    const char* dot = std::strrchr(name, '.');
    size_t base = dot ? size_t(dot - name) : std::strlen(name);
    std::snprintf(out, size, "%.*s.$$$", int(base), name);
    if (std::strcmp(out, name) == 0) std::snprintf(out, size, "%.*s.$$_", int(base), name);
}

bool file_exists(const char* name) {
    pc::File* f = pc::file_open(name, "rb");
    if (!f) return false;
    pc::file_close(f);
    return true;
}

// A file that exists but cannot be written (read-only) is not replaced.
bool may_replace(const char* name) {
    if (!file_exists(name)) return true;
    pc::File* f = pc::file_open(name, "r+b");
    if (!f) return false;
    pc::file_close(f);
    return true;
}

int16_t save_failed() {
    screen_put_text(status_row(), SAVE_LABEL_COLUMN, "F3:Save", ATTR_REVERSE);
    screen_put_text(status_row(), MESSAGE_COLUMN, MESSAGE_BLANKS, ATTR_NORMAL);
    screen_put_text(status_row(), MESSAGE_COLUMN, "Not saved!", ATTR_NORMAL);
    return -1;
}
}  // namespace

void trim_line(uint8_t* line) {
    for (int i = 78; i >= 1 && line[i] == ' '; --i) line[i] = 0;
}

int16_t document_save() {
    const char* name = settings.txt_file_name;
    char scratch[40];
    scratch_name(name, scratch, sizeof scratch);
    if (!may_replace(name)) return save_failed();
    pc::File* f = pc::file_open(scratch, "w");
    if (!f) return save_failed();
    screen_put_text(status_row(), SAVE_LABEL_COLUMN, "F3:Save", ATTR_NORMAL);

    bool written = true;
    uint8_t* line = editor.line_buffer;
    for (int32_t n = 0; n <= editor.last_line && written; ++n) {
        line_store_get(line_store.xms_handle, line, 80, uint32_t(n) * 80u);
        line[79] = 0;
        trim_line(line);
        if (pc::file_printf(f, "%s\n", reinterpret_cast<const char*>(line)) < 0) written = false;
    }
    if (pc::file_close(f) != 0) written = false;
    if (!written || pc::file_rename(scratch, name) != 0) {
        pc::file_remove(scratch);
        return save_failed();
    }
    screen_put_text(status_row(), SAVE_LABEL_COLUMN, "F3:Save", ATTR_REVERSE);
    screen_put_text(status_row(), MESSAGE_COLUMN, MESSAGE_BLANKS, ATTR_NORMAL);
    return 0;
}

int16_t read_document_line(pc::File* f, uint8_t* buffer) {
    int16_t i = 0;
    while (true) {
        int c = pc::file_getc(f);
        if (c < 0) return -1;
        if (c == '\n') break;
        if (i < 79) buffer[i++] = uint8_t(c);
    }
    for (; i < 79; ++i) buffer[i] = ' ';
    buffer[79] = 0;
    return 0;
}

void document_load() {
    editor.top_line = 0;
    editor.last_line = 0;
    // With no line read, line 0 is a blank copy line.
    std::memcpy(editor.line_buffer, templates.blank_line, 80);
    line_store_put(line_store.xms_handle, editor.line_buffer, 80, 0);

    pc::File* f = pc::file_open(settings.txt_file_name, "r");
    if (!f) return;
    screen_put_text(status_row(), MESSAGE_COLUMN, "Reading file. QRX", ATTR_NORMAL);
    while (read_document_line(f, editor.line_buffer) == 0) {
        line_store_put(line_store.xms_handle, editor.line_buffer, 80, line_offset(editor.last_line));
        editor.last_line += 1;
        if (editor.last_line > line_store.document_lines) break;
    }
    editor.last_line -= 1;
    pc::file_close(f);
    screen_put_text(status_row(), MESSAGE_COLUMN, MESSAGE_BLANKS, ATTR_NORMAL);
    if (editor.last_line < 0) {
        editor.last_line = 0;
        editor.top_line = 0;
    } else {
        editor.top_line = editor.last_line;
    }
    editor_redraw_view();
}
