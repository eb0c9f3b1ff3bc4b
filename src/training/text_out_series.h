// Text Out: an ordinary text file sent as a series of timed tests, until the user ends it or
// the file's end is met.
#pragma once

void run_text_out(const char* file_name);
