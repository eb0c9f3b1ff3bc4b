// How a line of a document file becomes an 80-byte document line: the bytes up to its line
// feed, the first 79 kept, NUL read as a blank, the rest of the 79 cells blank. The trainer's
// load and the training record read documents by this one rule.
#pragma once
#include <cstdint>

// next() gives the next byte of the file as text mode reads it (a CR LF pair as one line feed),
// or a negative value at its end. Returns 0 for a line read, -1 at the end: a last line without
// its line end is not a line. lost is set when the line was cut, held a NUL or had no line end.
template <class NextByte>
int16_t read_document_line_from(NextByte&& next, uint8_t* buffer, bool* lost) {
    int16_t i = 0;
    while (true) {
        int c = next();
        if (c < 0) {
            if (lost && i > 0) *lost = true;
            return -1;
        }
        if (c == '\n') break;
        // A NUL would end the line on screen and in the saved file: it is read as a blank.
        if (c == 0) {
            c = ' ';
            if (lost) *lost = true;
        }
        if (i < 79) {
            buffer[i++] = uint8_t(c);
        } else if (lost) {
            *lost = true;
        }
    }
    for (; i < 79; ++i) buffer[i] = ' ';
    buffer[79] = 0;
    return 0;
}
