/*
 * Prepares the editor when mode is non-zero and otherwise passes the call to the step of the
 * variant in use. Preparing comes first, because loading and the view work through the line
 * buffer.
 */
#include "src/editor/editor_step.h"

#include <cstdint>

#include "pc/pc.h"
#include "src/editor/autospace.h"
#include "src/editor/document_files.h"
#include "src/editor/editor_view.h"
#include "src/editor/plain_keys.h"
#include "src/shared/editor_state.h"
#include "src/shared/result_codes.h"
#include "src/shared/settings.h"

namespace {
// 100 bytes from DOS, kept until the program ends.
uint8_t* alloc_line_buffer() {
    pc::Regs r{};
    r.ah = 0x48;
    // DOS allocates in 16-byte paragraphs: 115 / 16 gives 7, so 112 bytes.
    r.bx = (100 + 15) / 16;
    pc::int86(0x21, r);
    if (r.carry) return nullptr;
    return pc::linear_ptr(uint32_t(r.ax) << 4);
}
}  // namespace

int16_t editor_step(int16_t mode) {
    if (mode != 0) {
        editor.cursor_row = 0;
        editor.cursor_col = 0;
        editor_show_cursor();
        // Preparing again keeps the buffer already there.
        if (!editor.line_buffer) editor.line_buffer = alloc_line_buffer();
        if (!editor.line_buffer) {
            pc::con_printf("Line buffer allocation error\n");
            pc::dos_exit(0);
        }
        document_load();
        return EDITOR_ESC;
    }
    return settings.auto_space ? editor_autospace_step() : editor_plain_step();
}
