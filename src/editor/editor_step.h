// The copy editor's step: one key per call, taken by the variant the AutoSpace setting selects.
#pragma once
#include <cstdint>

// mode non-zero: allocate the line buffer and load the document (result EDITOR_ESC); 0: one
// step, with one of the EDITOR_ results.
int16_t editor_step(int16_t mode);
