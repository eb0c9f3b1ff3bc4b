/*
 * Reads the call-sign file into a memory block allocated beforehand and serves its bytes by index.
 * load_callsign_bank needs bank_block and bank_limit set first. Success leaves callsign_bank_ready
 * as it was; a missing file or one without a letter or figure clears it and releases the block.
 */
#include "src/shared/callsign_bank.h"

#include "pc/pc.h"
#include "src/shared/line_store.h"
#include "src/shared/settings.h"

CallsignBank callsign_bank;

uint8_t bank_byte(int32_t i) { return *pc::linear_ptr(pc::far_linear(callsign_bank.bank_block) + uint32_t(i)); }

namespace {
// Without call signs, the bank's memory goes back; a conventional editor block grows into it.
void give_bank_memory_back() {
    pc::con_printf("Real Rufz mode disabled\n");
    settings.callsign_bank_ready = 0;
    free_block(callsign_bank.bank_block);
    if (!line_store.store_in_conventional) return;
    // The old block goes first so that its memory can count towards the larger one. Its contents
    // are not carried over.
    free_block(line_store.editor_block);
    uint32_t units = 0;
    uint32_t block = alloc_largest_block(BANK_BYTES_WITH_XMS, units);
    if (block == 0) {
        pc::con_printf("Conventional memory reallocation error\n");
        pc::dos_exit(0);
    }
    pc::con_printf("%luKbytes conventional memory reallocated\n", (unsigned long)(units * 80 / 1024));
    line_store.editor_block = block;
    // Two units are held back: a full 204800 bytes give 2560 units and 2558 document lines.
    line_store.document_lines = int16_t(units - 2);
}
}  // namespace

void load_callsign_bank() {
    pc::File* f = pc::file_open("rufzfile.dta", "r");
    if (!f) {
        pc::con_printf("Can't find 'rufzfile.dta'\n");
        give_bank_memory_back();
        return;
    }
    pc::con_printf("Reading Rufz data QRX.\n");
    uint32_t base = pc::far_linear(callsign_bank.bank_block);
    int32_t stored = 0;
    int32_t lines = 0;
    while (stored < callsign_bank.bank_limit) {
        int c = pc::file_getc(f);
        if (c < 0) break;
        if (c >= 'a' && c <= 'z') c -= 32;
        *pc::linear_ptr(base + uint32_t(stored)) = uint8_t(c);
        ++stored;
        if (c == '\n') ++lines;
    }
    // A bank filled to the limit gives up its last byte: with a limit of 100, 100 stored bytes
    // give a size of 99.
    callsign_bank.bank_size = stored < callsign_bank.bank_limit ? stored : callsign_bank.bank_limit - 1;
    pc::file_close(f);
    // The count is of newlines, so a last line without one is stored but not counted.
    pc::con_printf("%ld Callsign read\n", long(lines));
    // A call sign has a letter or a figure: a bank of empty or blank lines would only send
    // silent tests.
    bool any_callsign = false;
    for (int32_t i = 0; i < callsign_bank.bank_size && !any_callsign; ++i) {
        uint8_t c = bank_byte(i);
        any_callsign = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    if (!any_callsign) {
        give_bank_memory_back();
        return;
    }
    pc::con_printf("Real Rufz mode enabled\n");
}
