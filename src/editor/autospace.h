// The AutoSpace copy editor: the typist's characters fill groups of five, the blank between the
// groups is kept by the editor, and a group ended early is marked.
#pragma once
#include <cstdint>

// The mark of a group ended before its fifth character.
constexpr uint8_t GROUP_END_MARK = 27;

int16_t editor_autospace_step();
