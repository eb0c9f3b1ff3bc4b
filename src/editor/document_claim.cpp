/*
 * Prepares the document's files before editing: it settles scratch files of interrupted saves,
 * reports newer recovery texts, and then tries to lock the document. The outcome is left in
 * document_file: locked_name after a successful lock, read_only_name when the user declines to
 * share, and neither when the user opens it anyway or the lock fails for another reason.
 */
#include "src/editor/document_claim.h"

#include <cstdio>
#include <cstring>

#include "pc/pc.h"
#include "src/editor/document_files.h"
#include "src/shared/settings.h"

namespace {

constexpr int MAX_LEFTOVERS = 16;

// The first recovery name that is free, or false.
bool free_recovery_name(const char* document, char* out, size_t size) {
    for (int n = 0; n < RECOVERY_NAMES; ++n) {
        recovery_name(document, n, out, size);
        if (!pc::file_stamp(out).exists) {
            pc::FindData fd{};
            bool taken = pc::find_first(out, fd, 0x16) == 0;  // a directory or FIFO of the name
            pc::find_close(fd);
            if (!taken) return true;
        }
    }
    return false;
}

// A file that cannot be opened does not count as empty.
bool empty_file(const char* name) {
    pc::File* f = pc::file_open(name, "rb");
    if (!f) return false;
    bool empty = pc::file_getc(f) < 0;
    pc::file_close(f);
    return empty;
}

// The scratch files of name's replacements: kept (when keep and they hold another text than
// the document) or removed, each with a line.
void settle_leftovers(const char* name, bool keep) {
    char found[MAX_LEFTOVERS][64];
    int n = pc::file_leftovers(name, found, MAX_LEFTOVERS);
    const char* document = settings.txt_file_name;
    for (int i = 0; i < n; ++i) {
        char as[40];
        // The comparison is always with the document itself, even when the leftover belongs to a
        // recovery file, so a text equal to the document is not kept twice.
        bool wanted = keep && !empty_file(found[i]) && pc::file_compare(found[i], document) != 0;
        if (wanted && free_recovery_name(document, as, sizeof as) && pc::file_rename_new(found[i], as) == 0) {
            pc::con_printf("A save cut short left %s: kept as %s.\n", found[i], as);
        } else if (pc::file_remove(found[i]) == 0) {
            pc::con_printf("A save cut short left %s: removed.\n", found[i]);
        }
    }
}

bool read_yes() {
    for (;;) {
        int c = pc::con_getch();
        // Special keys arrive as 0 or 0xE0 and a second code; that code is read and dropped so
        // that it cannot pass for an answer. Any other key than Y means no.
        if (c == 0 || c == 0xE0) {
            pc::con_getch();
            continue;
        }
        return c == 'Y' || c == 'y';
    }
}

}  // namespace

void document_claim() {
    const char* document = settings.txt_file_name;
    char name[40];
    // Leftovers are settled before the time stamps are read, so a text just kept under a recovery
    // name can be reported below as well.
    settle_leftovers(document, true);
    for (int n = 0; n < RECOVERY_NAMES; ++n) {
        recovery_name(document, n, name, sizeof name);
        settle_leftovers(name, true);
    }
    backup_name(document, name, sizeof name);
    settle_leftovers(name, false);
    settle_leftovers("MORZ.INI", false);

    pc::FileStamp own = pc::file_stamp(document);
    for (int n = 0; n < RECOVERY_NAMES; ++n) {
        recovery_name(document, n, name, sizeof name);
        pc::FileStamp kept = pc::file_stamp(name);
        // A recovery file is reported when the document does not exist or is older; with equal
        // times nothing is said.
        if (kept.exists && (!own.exists || kept.modified_ns > own.modified_ns))
            pc::con_printf("%s keeps a text of %s not saved when the trainer was ended.\n", name, document);
    }

    if (pc::file_lock(document) == 0) {
        std::snprintf(document_file.locked_name, sizeof document_file.locked_name, "%s", document);
        return;
    }
    // Only a lock held elsewhere leads to the question; other failures return without a message.
    if (pc::file_fault() != pc::FileFault::locked) return;
    pc::con_printf("%s is open in another trainer. Open it anyway (Y), or only to read (N)? ", document);
    if (read_yes()) {
        pc::con_printf("Y\n");
        return;
    }
    pc::con_printf("N\n");
    std::snprintf(document_file.read_only_name, sizeof document_file.read_only_name, "%s", document);
}
