// A call-sign bank of given text in conventional memory, as the start-up would have read it.
#pragma once
#include <string>

#include "pc/pc.h"
#include "src/shared/callsign_bank.h"
#include "src/shared/line_store.h"

inline void set_callsign_bank(const std::string& text) {
    uint32_t units = 0;
    uint32_t block = alloc_largest_block(uint32_t(text.size() + 16), units);
    callsign_bank.bank_block = block;
    callsign_bank.bank_limit = int32_t(text.size() + 1);
    callsign_bank.bank_size = int32_t(text.size());
    uint8_t* p = pc::far_ptr(block);
    for (size_t i = 0; i < text.size(); ++i) p[i] = uint8_t(text[i]);
}
