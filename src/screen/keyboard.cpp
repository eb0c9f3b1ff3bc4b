#include "src/screen/keyboard.h"

#include "pc/pc.h"

KeyboardState keyboard_state;

bool key_waiting() {
    pc::Regs r{};
    r.ah = 0x11;
    pc::int86(0x16, r);
    return !r.zero;
}

uint16_t key_read() {
    pc::Regs r{};
    r.ah = 0x10;
    pc::int86(0x16, r);
    return r.ax;
}

uint8_t shift_state() {
    pc::Regs r{};
    r.ah = 0x12;
    pc::int86(0x16, r);
    return r.al;
}

// One key code from the BIOS word: extended keys (character 0, or E0h on the cursor block)
// give scan code x 256, a to z fold to A to Z, other characters come as they are.
uint16_t poll_key() {
    if (!key_waiting()) return KEY_NONE;
    uint16_t word = key_read();
    auto ch = uint8_t(word);
    if (ch == 0 || ch == 0xE0) return uint16_t(word & 0xFF00);
    if (ch >= 'a' && ch <= 'z') return uint16_t(ch - 32);
    return ch;
}

void drain_keys() {
    while (poll_key() != KEY_NONE) {
    }
}

int16_t shift_held() { return (shift_state() & 0x03) ? -1 : 0; }

// Points DOS's break interrupt (int 23h) at a handler that only returns, so Ctrl+C and
// Ctrl+Break do nothing; the vector DOS had is kept for break_default.
void break_ignore() {
    pc::Regs r{};
    r.ah = 0x35;
    r.al = 0x23;
    pc::int86(0x21, r);
    if (!keyboard_state.break_saved) {
        keyboard_state.saved_break_vector = pc::make_far(r.es, r.bx);
        keyboard_state.break_saved = -1;
    }
    if (keyboard_state.break_handler == 0) {
        keyboard_state.break_handler = pc::data_alloc(1);
        *pc::far_ptr(keyboard_state.break_handler) = 0xCF;  // IRET
    }
    r = pc::Regs{};
    r.ah = 0x25;
    r.al = 0x23;
    r.ds = pc::far_seg(keyboard_state.break_handler);
    r.dx = pc::far_off(keyboard_state.break_handler);
    pc::int86(0x21, r);
}

void break_default() {
    if (!keyboard_state.break_saved) return;
    pc::Regs r{};
    r.ah = 0x25;
    r.al = 0x23;
    r.ds = pc::far_seg(keyboard_state.saved_break_vector);
    r.dx = pc::far_off(keyboard_state.saved_break_vector);
    pc::int86(0x21, r);
}
