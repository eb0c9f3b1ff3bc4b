// Checking the copy of one test block against the sent text beside it: wrong characters in
// reverse video, the count "E" errors "/" total on the status row and in the header line.
#pragma once
#include <cstdint>

// The test block around the cursor's line: from the line after the separator above it to the
// line before the separator below it (or the document's ends).
void find_block(int16_t& first, int16_t& last);
// Counts (and, on screen, marks) the sent characters of a line; returns the wrong ones.
int16_t copy_check_line(const uint8_t* line, int16_t n, int16_t& right);
void copy_check_block();
