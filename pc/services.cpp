// The service calls of pc.h, each going to the installed machine.
#include <cstdio>
#include <string>

#include "pc/machine.h"
#include "pc/pc.h"

namespace pc {

void outp(uint16_t port, uint8_t value) { machine().outp(port, value); }
uint8_t inp(uint16_t port) { return machine().inp(port); }
void int86(uint8_t vector, Regs& r) { machine().int86(vector, r); }
void far_call(uint32_t entry, Regs& r) { machine().far_call(entry, r); }
uint8_t* linear_ptr(uint32_t linear) { return machine().memory().at(linear); }
// p must point into the machine's conventional memory. Linear 12345h becomes 1234h:0005h.
uint32_t far_of(const uint8_t* p) {
    auto linear = uint32_t(p - machine().memory().at(0));
    return make_far(uint16_t(linear >> 4), uint16_t(linear & 15));
}
uint32_t data_alloc(uint16_t bytes) { return machine().data_alloc(bytes); }
void idle(uint32_t ns) {
    // Lets a program that polls without asking for keys still be ended by the host.
    machine().serve_end();
    machine().idle(ns);
}

void on_host_end(void (*hook)()) { machine().set_end_hook(hook); }

int con_vprintf(const char* fmt, va_list ap) {
    char buf[512];
    va_list copy;
    // The first formatting uses up its argument list, so it works on a copy and ap stays fresh for
    // a second pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    if (n < 0) return n;
    // n does not count the closing zero: 511 characters still fit in buf, while 512 are formatted
    // again into a string of n + 1 bytes. Only n bytes are written out.
    if (size_t(n) < sizeof buf) {
        machine().console_write(buf, size_t(n));
    } else {
        std::string s(size_t(n) + 1, '\0');
        std::vsnprintf(s.data(), s.size(), fmt, ap);
        machine().console_write(s.data(), size_t(n));
    }
    return n;
}

int con_printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = con_vprintf(fmt, ap);
    va_end(ap);
    return n;
}

int con_getch() {
    Regs r{};
    // Function 08h gives 0 for an extended key; the next call then returns its scan code.
    r.ah = 0x08;
    machine().int86(0x21, r);
    return r.al;
}

const char* env_get(const char* name) { return machine().env_get(name); }
int64_t calendar_time() { return machine().calendar_time(); }
void dos_exit(int status) {
    machine().exit_program(status);
    __builtin_unreachable();
}

}  // namespace pc
