// The services of the PC the trainer runs on: I/O ports, conventional memory, BIOS and DOS
// software interrupts, the XMS driver entry, and the C runtime's DOS file and console calls.
// Every call goes to the machine that is installed (the real one over Linux, or a test machine).
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "pc/regs.h"

namespace pc {

// I/O ports. Unused ports read FFh and ignore writes.
void outp(uint16_t port, uint8_t value);
uint8_t inp(uint16_t port);

// Software interrupts: 10h video, 16h keyboard, 17h printer, 1Ah time of day,
// 21h DOS (memory blocks 48h/49h/4Ah, console input 07h/08h, set vector 25h for 23h), 2Fh multiplex
// (XMS 4300h/4310h; 168Eh with DX=0: the application title, ASCIZ at ES:DI).
void int86(uint8_t vector, Regs& r);

// A far call into a driver entry point (the XMS driver's entry from int 2Fh AX=4310h).
void far_call(uint32_t entry, Regs& r);

// Conventional memory (1 MB, linear addresses 0 to FFFFFh).
uint8_t* linear_ptr(uint32_t linear);
inline uint8_t* far_ptr(uint32_t far) { return linear_ptr(far_linear(far)); }
// The far address (normalised: offset below 16) of a byte of conventional memory.
uint32_t far_of(const uint8_t* p);

// Static storage in the program's data segment: buffers whose address is handed to the
// machine (XMS move records, the buffers they move) live there. Returns DS:offset.
uint32_t data_alloc(uint16_t bytes);

// Lets the processor idle for about ns nanoseconds (the time it spends waiting in a poll loop).
void idle(uint32_t ns);

// DOS text and binary files of the current directory, named without a directory part.
// Modes as the C runtime: "r", "w", "a", "rb", "wb" (text mode unless "b": CR LF <-> LF, Ctrl+Z ends).
struct File;
File* file_open(const char* name, const char* mode);
int file_getc(File* f);                  // next byte, or -1 at the end
int file_putc(int c, File* f);           // -1 on error
int file_puts(const char* s, File* f);   // -1 on error
int file_printf(File* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Offsets are 64-bit: files over 2 GiB are read and sought through.
int file_seek(File* f, int64_t offset, int whence);  // 0 on success
int64_t file_tell(File* f);
int file_error(File* f);                 // non-zero after a failed read or write
int file_close(File* f);                 // 0, or -1 when the data could not all be written
// Non-zero when a Ctrl+Z ended a text-mode read and bytes follow it in the file.
int file_has_rest(File* f);
// As file_open, for the files the program writes back (the document, the settings file): a
// symbolic link is followed only when every link on the way and the file it leads to belong to
// the user or to root, as the kernel's protected-symlinks rule has it; otherwise not opened,
// with the fault untrusted_link.
File* file_open_own(const char* name, const char* mode);
// A whole new text for the file name, written as "w" (or "wb") writes it but kept apart until
// file_close: only a complete text takes the old file's place (with its mode, owner, ACL and
// extended attributes, where permitted, never giving the group or others more than they had),
// and a failed one leaves it byte for byte as it was. Symbolic links are followed as
// file_open_own follows them. Not opened (nullptr): a name that is not a regular file, a file
// without write permission (for root as well), a directory where nothing can be created, a
// disk without room for the scratch file. Only a file that can be written in a directory that
// cannot is written in place: the room for the whole text is taken first, and a write that
// still fails puts the old bytes back.
File* file_open_replacement(const char* name, const char* mode = "w");
// Closes a replacement without putting its text in the file's place.
void file_discard(File* f);
// A copy of the file name under copy, byte for byte, with name's permissions: copy is replaced
// as file_open_replacement replaces a file, except that a symbolic link at copy is never
// followed (the link itself is replaced). 0 when the copy is complete; name missing is -1.
int file_copy(const char* name, const char* copy);
// A new file for name that never takes the place of one that exists (fault exists), with the
// permissions of the file like where it exists; written and closed as a replacement is.
File* file_open_new(const char* name, const char* like);
// For a handler of a deadly signal: removes the scratch file of a replacement under way.
void file_replacement_cleanup_from_signal();

// Why the latest failed open, close, copy or lock failed.
enum class FileFault : uint8_t {
    none,
    missing,         // no such file
    denied,          // no permission, a read-only file or file system
    full,            // no room or no inode left, a file size limit
    untrusted_link,  // a symbolic link of another user, or to another user's file
    not_regular,     // a directory, a FIFO, a device
    exists,          // a new file's name is taken
    locked,          // another program holds the file's lock
    other,
};
FileFault file_fault();

// What tells one version of a file from another: its identity, size and modification time
// (links followed as file_open_own follows them).
struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const char* name);

// The advisory lock of the program's document, held while it is open and released when the
// program ends, however it ends. Locks name (and lets go of an earlier lock): 0 when it is
// held, or when name does not exist yet (the replacement that creates it takes the lock);
// -1 when another program holds it (fault locked) or the file cannot be locked. A replacement
// of the locked file keeps the lock on its new text.
int file_lock(const char* name);
void file_unlock();

// The scratch files that replacements of name left behind when their program was ended before
// the rename: older than this program and not in use by another. Up to max names of the
// current directory, each of the form ".NAME.XXXXXX"; returns how many.
int file_leftovers(const char* name, char (*out)[64], int max);
// 0 when the two files hold the same bytes.
int file_compare(const char* a, const char* b);
// As file_rename, but never over a file that exists (fault exists).
int file_rename_new(const char* from, const char* to);

// The host ends the program (its terminal closed, a kill, its window closed): hook is called
// once, at the program's next wait for a key or idle, to keep what would be lost; the machine
// then ends the program as the signal would. Until a hook is set the program ends at once.
void on_host_end(void (*hook)());

int file_rename(const char* from, const char* to);  // replaces to; 0 on success
int file_remove(const char* name);

// find first / find next over the current directory (DOS wildcards * and ?, case-insensitive).
struct FindData {
    char name[256];
    uint64_t size;
    uint8_t attrib;  // 10h for a directory, 02h hidden, 04h system, 20h otherwise
    void* handle;    // the search in progress
};
int find_first(const char* pattern, FindData& fd);  // 0 when a name was found
// As DOS function 4Eh with an attribute: hidden (02h, names starting with "."), system (04h,
// entries that are neither files nor directories) and directory (10h) entries only when asked for.
int find_first(const char* pattern, FindData& fd, uint8_t attrib);
int find_next(FindData& fd);
void find_close(FindData& fd);

// Standard output of the program (the start-up report lines).
int con_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int con_vprintf(const char* fmt, va_list ap);
// Console input without echo: waits for a key, returns its character (0 first for an extended key).
int con_getch();

const char* env_get(const char* name);
int64_t calendar_time();  // seconds since 1970 (UTC); local time by the C library's rules
[[noreturn]] void dos_exit(int status);

}  // namespace pc
