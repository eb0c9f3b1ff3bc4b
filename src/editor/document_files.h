// The copy document as a text file: one line per document line, trailing blanks removed,
// CR LF line ends, the document's own code page 437 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pc/pc.h"

// What the program knows of the document's file. loaded_in_part is set when the document does
// not hold all of the file (lines past the limit, bytes after a Ctrl+Z, lines cut at 79
// characters, NULs read as blanks, a last line without its line end): the first save then
// keeps the file as it was as NAME.BAK. The stamp and the digest are those of the file when it
// was last loaded or saved: a save that finds another version on disk keeps that one as
// NAME.BAK too, and the end of the program keeps a text that differs from the digest.
struct DocumentFile {
    int16_t loaded_in_part = 0;
    char loaded_name[16] = {};  // the file the load read, or the latest save wrote
    pc::FileStamp stamp;
    uint64_t digest = 0;
    char locked_name[16] = {};     // the document whose lock this program holds
    char read_only_name[16] = {};  // a document another trainer has open: never saved over
    bool message_shown = false;    // a message of the document's stands on the status line
};
extern DocumentFile document_file;

// 0 when the whole document was written and has replaced the file; -1 when the save failed
// (the file on disk is then the one from before, and the status line says why).
int16_t document_save();
void document_load();
// 0 for a line read, -1 at the end; lost is set when the line was cut, held a NUL (read as a
// blank) or had no line end.
int16_t read_document_line(pc::File* f, uint8_t* buffer, bool* lost = nullptr);
// The name of the copy of the old file: the document's name with the extension BAK.
void backup_name(const char* name, char* out, size_t size);
// The names of the files that keep a text not saved when the program was ended: NAME.SAV for
// n = 0, then NAME.SA1 to NAME.SA9.
void recovery_name(const char* name, int n, char* out, size_t size);
constexpr int RECOVERY_NAMES = 10;
void trim_line(uint8_t* line);
// The program is being ended from outside: a text that differs from the file is written to the
// first free recovery name beside it (never over a file), with the document's permissions.
void document_recover();
