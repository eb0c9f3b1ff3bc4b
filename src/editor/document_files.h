// The copy document as a text file: one line per document line, trailing blanks removed,
// CR LF line ends, the document's own code page 437 bytes.
#pragma once
#include <cstdint>

#include "pc/pc.h"

// What the load left of the file: set when the document does not hold all of it (lines past
// the limit, bytes after a Ctrl+Z, lines cut at 79 characters, NULs read as blanks, a last
// line without its line end). The first save then keeps the file as it was as NAME.BAK.
struct DocumentFile {
    int16_t loaded_in_part = 0;
    char loaded_name[16] = {};  // the file the load read
};
extern DocumentFile document_file;

// 0 when the whole document was written and has replaced the file; -1 when the save failed
// (the file on disk is then the one from before, and the status line says so).
int16_t document_save();
void document_load();
// 0 for a line read, -1 at the end; lost is set when the line was cut, held a NUL (read as a
// blank) or had no line end.
int16_t read_document_line(pc::File* f, uint8_t* buffer, bool* lost = nullptr);
// The name of the copy of the old file: the document's name with the extension BAK.
void backup_name(const char* name, char* out, size_t size);
void trim_line(uint8_t* line);
