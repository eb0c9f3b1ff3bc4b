// The inside of a DOS file of the emulated PC, shared by the files' own calls and the
// replacement of a whole file.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pc {

// A file opened for writing or updating goes through the C library's stream; a file opened
// for reading only has a buffer of its own, so that seeking costs no system call (Text Out
// seeks after every word). After a seek away from the buffer a small block is read, so that
// jumps across a large file read little each; a step back just before the buffer reads the
// block that ends there, so that walking back reads each block once.
struct File {
    FILE* fp = nullptr;
    int fd = -1;
    std::vector<uint8_t> buffer;
    int64_t buffer_start = 0;  // the file position of buffer[0]
    size_t pos = 0, len = 0;
    bool small_read = false;  // the next read of the buffer is a small block
    bool drained = false;  // a read found the end; the next seek looks again
    bool text = true;
    bool at_end = false;   // a Ctrl+Z was read
    bool rest_after_end = false;  // and bytes follow it
    bool failed = false;
    // A replacement: the file that the text replaces, and the scratch file it is written to
    // (empty when it is written in place).
    bool replacing = false;
    std::string target, scratch;
    bool in_place = false;
};

// Ends a replacement (file_close calls it): 0 when the new text has replaced the file.
int close_replacement(File* f);

// A name of the current directory, without a directory part.
bool plain_name(const char* name);
// Where name lives (matched without regard to case), or would be created with its spelling.
std::string resolve(const char* name);

}  // namespace pc
