#include "src/editor/document_files.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "src/editor/document_line.h"
#include "src/editor/editor_view.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/line_templates.h"
#include "src/shared/settings.h"

namespace {
constexpr int16_t SAVE_LABEL_COLUMN = 20;
constexpr int16_t MESSAGE_COLUMN = 58;
constexpr const char* MESSAGE_BLANKS = "                     ";  // 21, to column 78

int16_t status_row() { return int16_t(screen.screen_rows - 1); }

// A message of the document's own on the status line, cleared by the next save that succeeds.
void show_message(const char* text) {
    if (!document_file.message_shown && !*text) return;
    screen_put_text(status_row(), MESSAGE_COLUMN, MESSAGE_BLANKS, ATTR_NORMAL);
    screen_put_text(status_row(), MESSAGE_COLUMN, text, ATTR_NORMAL);
    document_file.message_shown = *text != 0;
}

// The message of a load that did not take the whole file.
constexpr const char* LOADED_IN_PART = "Not all loaded!";

// Why a save failed, after "Not saved!".
const char* save_fault_text(pc::FileFault fault) {
    switch (fault) {
    case pc::FileFault::full: return "Not saved! Disk full";
    case pc::FileFault::denied: return "Not saved! No access";
    case pc::FileFault::untrusted_link: return "Not saved! Link owner";
    case pc::FileFault::not_regular: return "Not saved! Not a file";
    case pc::FileFault::locked: return "Not saved! In use";
    default: return "Not saved!";
    }
}

int16_t save_failed(pc::FileFault fault) {
    screen_put_text(status_row(), SAVE_LABEL_COLUMN, "F3:Save", ATTR_REVERSE);
    show_message(save_fault_text(fault));
    return -1;
}

bool same_name(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Every document line as the file holds it, in order: trimmed, without its line end.
template <typename Emit>
bool each_saved_line(Emit emit) {
    uint8_t* line = editor.line_buffer;
    for (int32_t n = 0; n <= editor.last_line; ++n) {
        line_store_get(line_store.xms_handle, line, 80, uint32_t(n) * 80u);
        line[79] = 0;
        trim_line(line);
        if (!emit(reinterpret_cast<const char*>(line))) return false;
    }
    return true;
}

bool write_document(pc::File* f) {
    return each_saved_line([f](const char* line) { return pc::file_printf(f, "%s\n", line) >= 0; });
}

// FNV-1a over the text as a save writes it.
uint64_t document_digest() {
    uint64_t h = 14695981039346656037ull;
    each_saved_line([&h](const char* line) {
        for (const char* p = line;; ++p) {
            h = (h ^ uint8_t(*p ? *p : '\n')) * 1099511628211ull;
            if (!*p) break;
        }
        return true;
    });
    return h;
}

// The file as it is now, and the text as it is now, are what the document was saved as.
void remember_file(const char* name) {
    std::snprintf(document_file.loaded_name, sizeof document_file.loaded_name, "%s", name);
    document_file.stamp = pc::file_stamp(name);
    document_file.digest = document_digest();
}

void take_lock(const char* name) {
    if (same_name(name, document_file.locked_name) || same_name(name, document_file.read_only_name)) return;
    if (pc::file_lock(name) == 0) std::snprintf(document_file.locked_name, sizeof document_file.locked_name, "%s", name);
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

void recovery_name(const char* name, int n, char* out, size_t size) {
    const char* dot = std::strrchr(name, '.');
    size_t base = dot ? size_t(dot - name) : std::strlen(name);
    if (n == 0) {
        std::snprintf(out, size, "%.*s.SAV", int(base), name);
    } else {
        std::snprintf(out, size, "%.*s.SA%d", int(base), name, n);
    }
}

int16_t document_save() {
    const char* name = settings.txt_file_name;
    if (same_name(name, document_file.read_only_name)) return save_failed(pc::FileFault::locked);
    bool same = same_name(name, document_file.loaded_name);
    bool over_loaded = document_file.loaded_in_part && same;
    // Another program wrote the file since it was loaded or saved here: its version is kept.
    bool changed = same && !(pc::file_stamp(name) == document_file.stamp);
    // The file is to be replaced before anything is kept: a file that cannot be leaves the
    // backup as it was too.
    pc::File* f = pc::file_open_replacement(name);
    if (!f) return save_failed(pc::file_fault());
    if (over_loaded || changed) {
        char backup[40];
        backup_name(name, backup, sizeof backup);
        if (pc::file_copy(name, backup) != 0 && pc::file_fault() != pc::FileFault::missing) {
            pc::FileFault fault = pc::file_fault();
            pc::file_discard(f);
            return save_failed(fault);
        }
    }
    screen_put_text(status_row(), SAVE_LABEL_COLUMN, "F3:Save", ATTR_NORMAL);
    bool written = write_document(f);
    // A write that failed makes the close fail: the old file stays.
    if (pc::file_close(f) != 0 || !written) return save_failed(pc::file_fault());
    if (over_loaded) document_file.loaded_in_part = 0;
    remember_file(name);
    take_lock(name);
    screen_put_text(status_row(), SAVE_LABEL_COLUMN, "F3:Save", ATTR_REVERSE);
    show_message(changed ? "Other copy kept: BAK" : "");
    return 0;
}

void document_recover() {
    // The rows on screen are the working copy of their lines, unless a window stands over them
    // (the lines were stored before it was opened).
    if (!window_over_rows(1, int16_t(screen.screen_rows - 2))) editor_flush_view();
    if (document_digest() == document_file.digest) return;
    for (int n = 0; n < RECOVERY_NAMES; ++n) {
        char name[40];
        recovery_name(settings.txt_file_name, n, name, sizeof name);
        pc::File* f = pc::file_open_new(name, settings.txt_file_name);
        if (!f) {
            if (pc::file_fault() == pc::FileFault::exists) continue;
            return;
        }
        bool written = write_document(f);
        if (pc::file_close(f) == 0 && written) return;
        if (pc::file_fault() != pc::FileFault::exists) return;
    }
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
    pc::on_host_end(document_recover);

    pc::File* f = pc::file_open_own(settings.txt_file_name, "r");
    if (!f) {
        remember_file(settings.txt_file_name);
        // Another user's link is not read, and the status line says so.
        if (pc::file_fault() == pc::FileFault::untrusted_link) show_message("Link owner: not read");
        return;
    }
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
    screen_put_text(status_row(), MESSAGE_COLUMN, "                 ", ATTR_NORMAL);
    document_file.loaded_in_part = lost ? -1 : 0;
    if (lost) show_message(LOADED_IN_PART);
    if (editor.last_line < 0) {
        editor.last_line = 0;
        editor.top_line = 0;
    } else {
        editor.top_line = editor.last_line;
    }
    remember_file(settings.txt_file_name);
    editor_redraw_view();
}
