// Which cells a copy check compares: the check positions of a line in the group layout (six
// groups of five) or the line layout (36 in a row), each a sent cell and the copy cell 40
// columns to its left. The trainer's check and the training record both read lines by it.
#pragma once
#include <cstdint>

#include "src/editor/autospace_columns.h"
#include "src/shared/editor_state.h"

enum class CheckLayout : uint8_t {
    groups,  // letters, figures, mixed and made-up call signs: columns 42-46, 48-52, ... 72-76
    line,    // call signs from the bank and Text Out: columns 42 to 77
};

constexpr int16_t check_position_count(CheckLayout layout) { return layout == CheckLayout::line ? 36 : 30; }

inline int16_t check_sent_column(CheckLayout layout, int16_t i) {
    return int16_t(SENT_COLUMN + (layout == CheckLayout::line ? i : display_column(i)));
}

// Case is ignored for a to z only.
constexpr uint8_t check_fold(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; }

// Calls visit(sent column, sent byte, copy byte, right) for each position of the line that
// holds a sent character, in order; blank sent cells are skipped, and a blank copy cell under
// a sent character is wrong.
template <class Visit>
void check_line(const uint8_t* line, CheckLayout layout, Visit&& visit) {
    for (int16_t i = 0; i < check_position_count(layout); ++i) {
        int16_t b = check_sent_column(layout, i);
        uint8_t sent = line[b];
        if (sent == ' ') continue;
        uint8_t copy = line[b - (SENT_COLUMN - COPY_COLUMN)];
        visit(b, sent, copy, check_fold(sent) == check_fold(copy));
    }
}
