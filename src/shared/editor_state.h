// The copy editor's view of the document: which line is on screen row 1, the cursor, the end
// of the document, the line buffer every store transfer goes through, and the test's first line.
#pragma once
#include <cstdint>

constexpr int16_t COPY_COLUMN = 2;
constexpr int16_t BAR_COLUMN = 40;
constexpr int16_t SENT_COLUMN = 42;

struct EditorState {
    int16_t top_line = 0;
    int16_t cursor_row = 0;
    int16_t cursor_col = 0;
    int16_t last_line = 0;
    uint8_t* line_buffer = nullptr;  // 100 bytes of conventional memory, allocated once
    int16_t test_first_line = 0;
    int16_t test_finishing = 0;
    int16_t lag_tracking = 0;
};
extern EditorState editor;
