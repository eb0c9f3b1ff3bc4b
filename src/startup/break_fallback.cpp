// Until the keyboard module lands: Ctrl+C handling through the int 23h vector.
#include "pc/pc.h"
#include "src/screen/keyboard.h"

namespace {
uint32_t saved_break_vector = 0;
uint32_t ignore_handler = 0;  // an IRET in the data segment
}  // namespace

__attribute__((weak)) void break_ignore() {
    pc::Regs r{};
    r.ah = 0x35;
    r.al = 0x23;
    pc::int86(0x21, r);
    saved_break_vector = pc::make_far(r.es, r.bx);
    ignore_handler = pc::data_alloc(1);
    *pc::far_ptr(ignore_handler) = 0xCF;
    r = pc::Regs{};
    r.ah = 0x25;
    r.al = 0x23;
    r.ds = pc::far_seg(ignore_handler);
    r.dx = pc::far_off(ignore_handler);
    pc::int86(0x21, r);
}

__attribute__((weak)) void break_default() {
    pc::Regs r{};
    r.ah = 0x25;
    r.al = 0x23;
    r.ds = pc::far_seg(saved_break_vector);
    r.dx = pc::far_off(saved_break_vector);
    pc::int86(0x21, r);
}
