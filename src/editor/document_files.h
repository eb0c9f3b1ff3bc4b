// The copy document as a text file: one line per document line, trailing blanks removed,
// CR LF line ends, the document's own code page 437 bytes.
#pragma once
#include <cstdint>

#include "pc/pc.h"

// 0 when the whole document was written and has replaced the file; -1 when the save failed
// (the file on disk is then the one from before, and the status line says so).
int16_t document_save();
void document_load();
int16_t read_document_line(pc::File* f, uint8_t* buffer);
void trim_line(uint8_t* line);
