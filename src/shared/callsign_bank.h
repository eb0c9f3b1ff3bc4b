// The call-sign bank: the upper-cased text of "rufzfile.dta", one call sign per line.
#pragma once
#include <cstdint>

struct CallsignBank {
    uint32_t bank_block = 0;  // far pointer
    int32_t bank_limit = 0;
    int32_t bank_size = 0;
};
extern CallsignBank callsign_bank;

void load_callsign_bank();
// Byte i of the bank.
uint8_t bank_byte(int32_t i);
