// The plain copy editor: one key per call, typed over the copy columns as they stand.
#pragma once
#include <cstdint>

int16_t editor_plain_step();
