// The inside of a DOS file of the emulated PC, shared by the files' own calls and the
// replacement of a whole file.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/pc.h"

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
    // (empty when it is written in place, the text then collected in memory first).
    bool replacing = false;
    std::string target, scratch;
    bool in_place = false;
    bool new_only = false;   // never over a file that exists
    char* memory = nullptr;  // the text of an in-place write
    size_t memory_size = 0;
};

// Ends a replacement (file_close calls it): 0 when the new text has replaced the file.
int close_replacement(File* f);

// A name of the current directory, without a directory part.
bool plain_name(const char* name);
// Where name lives (matched without regard to case), or would be created with its spelling.
std::string resolve(const char* name);
// The same in the directory dir.
std::string resolve_in(const std::string& dir, const char* name);

// Opens a path as file_open opens a name; no_follow: a symbolic link at the path is not opened.
File* open_path(const std::string& path, const char* mode, bool no_follow);

// The file a path stands for, its symbolic links followed only when each of them and the file
// they lead to belong to the user or to root (also to a file that does not exist yet). False,
// with the fault set, when a link is not to be followed or the links go round. linked tells
// whether a link was followed.
bool own_target(const std::string& path, std::string& target, bool* linked = nullptr);

std::string directory_of(const std::string& path);
std::string base_of(const std::string& path);

// The fault of the latest file call, and its setting from an errno value.
void set_fault(FileFault fault);
void set_fault_from_errno(int err);
FileFault fault_from_errno(int err);

// The program's start, for telling the scratch files of ended programs from live ones.
int64_t process_start_ns();

// A replacement has put its new text (open as fd, which holds its lock) in target's place: when
// target is the locked document, fd becomes its lock (true: the lock keeps fd).
bool lock_moves_to(const std::string& target, int fd);

}  // namespace pc
