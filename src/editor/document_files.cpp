#include "src/editor/document_files.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "src/editor/document_line.h"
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

// The message of a load that did not take the whole file.
constexpr const char* LOADED_IN_PART = "Not all loaded!";

// The file as it was, copied byte for byte to the backup name (replacing an older copy).
bool keep_original(const char* name) {
    char backup[40];
    backup_name(name, backup, sizeof backup);
    pc::File* in = pc::file_open(name, "rb");
    if (!in) return true;  // nothing left to keep
    pc::File* out = pc::file_open_replacement(backup, "wb");
    bool ok = out != nullptr;
    for (int c; ok && (c = pc::file_getc(in)) >= 0;) ok = pc::file_putc(c, out) >= 0;
    if (pc::file_error(in)) ok = false;
    pc::file_close(in);
    if (out && pc::file_close(out) != 0) ok = false;
    return ok;
}

int16_t save_failed() {
    screen_put_text(status_row(), SAVE_LABEL_COLUMN, "F3:Save", ATTR_REVERSE);
    screen_put_text(status_row(), MESSAGE_COLUMN, MESSAGE_BLANKS, ATTR_NORMAL);
    screen_put_text(status_row(), MESSAGE_COLUMN, "Not saved!", ATTR_NORMAL);
    return -1;
}
}  // namespace

DocumentFile document_file;

void trim_line(uint8_t* line) {
    for (int i = 78; i >= 1 && line[i] == ' '; --i) line[i] = 0;
}

void backup_name(const char* name, char* out, size_t size) {
    const char* dot = std::strrchr(name, '.');
    size_t base = dot ? size_t(dot - name) : std::strlen(name);
    std::snprintf(out, size, "%.*s.BAK", int(base), name);
    if (strcasecmp(out, name) == 0) std::snprintf(out, size, "%.*s.BA~", int(base), name);
}

int16_t document_save() {
    const char* name = settings.txt_file_name;
    bool over_loaded = document_file.loaded_in_part && strcasecmp(name, document_file.loaded_name) == 0;
    if (over_loaded && !keep_original(name)) return save_failed();
    pc::File* f = pc::file_open_replacement(name);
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
    // A write that failed makes the close fail: the old file stays.
    if (pc::file_close(f) != 0 || !written) return save_failed();
    if (over_loaded) document_file.loaded_in_part = 0;
    screen_put_text(status_row(), SAVE_LABEL_COLUMN, "F3:Save", ATTR_REVERSE);
    screen_put_text(status_row(), MESSAGE_COLUMN, MESSAGE_BLANKS, ATTR_NORMAL);
    return 0;
}

int16_t read_document_line(pc::File* f, uint8_t* buffer, bool* lost) {
    return read_document_line_from([f] { return pc::file_getc(f); }, buffer, lost);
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
    bool lost = false;
    while (read_document_line(f, editor.line_buffer, &lost) == 0) {
        line_store_put(line_store.xms_handle, editor.line_buffer, 80, line_offset(editor.last_line));
        editor.last_line += 1;
        if (editor.last_line > line_store.document_lines) {
            if (pc::file_getc(f) >= 0) lost = true;  // lines past the limit
            break;
        }
    }
    if (pc::file_has_rest(f) || pc::file_error(f)) lost = true;
    editor.last_line -= 1;
    pc::file_close(f);
    screen_put_text(status_row(), MESSAGE_COLUMN, MESSAGE_BLANKS, ATTR_NORMAL);
    document_file.loaded_in_part = lost ? -1 : 0;
    std::snprintf(document_file.loaded_name, sizeof document_file.loaded_name, "%s", settings.txt_file_name);
    if (lost) screen_put_text(status_row(), MESSAGE_COLUMN, LOADED_IN_PART, ATTR_NORMAL);
    if (editor.last_line < 0) {
        editor.last_line = 0;
        editor.top_line = 0;
    } else {
        editor.top_line = editor.last_line;
    }
    editor_redraw_view();
}
