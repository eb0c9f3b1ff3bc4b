// The sent text written into the sent-text columns of the test block, masked as the mask mode
// says before the test and revealed after it (the sender shows each character while sending).
#pragma once
#include <cstdint>

// final 0: opens the test block and masks the text; 1: reveals it.
void place_sent_text(int16_t final);
