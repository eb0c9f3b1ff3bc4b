/*
 * Sends text as Morse, one tick per call, with two nested state machines that keep their place in
 * one shared record, so each call resumes where the last one stopped. The outer machine fetches a
 * character and its pattern; the inner one shifts the pattern out, switches the tone and counts
 * ticks. A finished character is shown at a place worked out from the running count, and only then
 * counted. That count runs on from one text to the next until the sender is abandoned. The code
 * table has to be built before sending.
 */
#include "src/morse/morse_sender.h"

#include <cstring>

#include "src/morse/morse_sender_internal.h"
#include "src/morse/morse_table.h"
#include "src/morse/tone.h"
#include "src/screen/screen.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"

MorseSender morse_sender;

namespace {
MorseSender& ms = morse_sender;

// Counts one more tick up to limit; at the limit the count starts again and -1 is returned.
int16_t count_step(int16_t& count, int32_t limit) {
    // With a limit of 6, six calls return 0 and the seventh returns -1. The callers enter the next
    // state within that same call, so the seventh adds no tick of its own. A limit of 0 or less is
    // done at once.
    if (count < limit) {
        ++count;
        return 0;
    }
    count = 0;
    return -1;
}

// The character at pos; a position past the text's end (the text may have been overwritten
// by a shorter one) reads as the end.
uint8_t text_at(const char* text, int16_t pos) {
    // Only the bytes before pos are searched, so the read below goes no further than the
    // terminator itself.
    if (pos < 0 || std::memchr(text, 0, size_t(pos)) != nullptr) return 0;
    return uint8_t(text[pos]);
}

// Screen row of a document line, or -1 when the line is not on screen.
int16_t screen_row_of(int16_t line) {
    if (line < editor.top_line || line > editor.top_line + screen.screen_rows - 3) return -1;
    return int16_t(line - editor.top_line + 1);
}

// Writes '*' in attribute 7 over sent-text index k when it is on screen and not a space.
void mask_again(int16_t k) {
    int16_t line = 0, column = 0;
    sent_text_place(k, line, column);
    int16_t row = screen_row_of(line);
    if (row >= 0 && sent_text.text[k] != ' ') screen_put_char(row, column, '*', ATTR_NORMAL);
}

void show_character(int16_t show_mode) {
    // The count is raised after this call, so it is still the index of the character just
    // finished.
    int16_t k = ms.sent_count;
    uint8_t ch = uint8_t(sent_text.text[k]);
    int16_t line = 0, column = 0;
    sent_text_place(k, line, column);
    int16_t row = screen_row_of(line);
    switch (show_mode) {
    case MASK_INDICATIVE:
        if (row >= 0 && ch != ' ') screen_put_char(row, column, '*', ATTR_BRIGHT);
        break;
    case MASK_PARTIAL:
    case MASK_NONE:
        if (row >= 0) {
            screen_put_char(row, column, ch, ATTR_BRIGHT);
        } else {
            // The line is scrolled off the screen, so the character is put into its stored copy:
            // 80 bytes read, one changed, 80 written back.
            uint32_t offset = uint32_t(line) * 80u;
            line_store_get(line_store.xms_handle, editor.line_buffer, 80, offset);
            editor.line_buffer[column] = ch;
            line_store_put(line_store.xms_handle, editor.line_buffer, 80, offset);
        }
        break;
    case MASK_ONE_SHOT:
        // With mask_length 3, showing index 10 masks index 7, which leaves 8, 9 and 10 readable.
        if (k - settings.mask_length >= 0) mask_again(int16_t(k - settings.mask_length));
        if (row >= 0) screen_put_char(row, column, ch, ATTR_BRIGHT);
        break;
    default:
        break;
    }
}
}  // namespace

int16_t dot_step() { return count_step(ms.dot_count, 6); }
int16_t dash_step() { return count_step(ms.dash_count, 18); }
// One is subtracted because the element machine has already kept a dot's gap after the last
// element: char_space 3 adds 12 ticks to those 6, making 18.
int16_t char_gap_step() { return count_step(ms.char_gap_count, (int32_t(settings.char_space) - 1) * 6); }
int16_t word_gap_step() { return count_step(ms.word_gap_count, (int32_t(settings.word_space) - 1) * 6); }

int16_t element_step() {
    // Idle on entry means a new character, since within a character the loop leaves this state
    // before it returns.
    if (ms.element_state == ELEMENT_IDLE) {
        // A pattern of 0 has no start marker, and the shift loop below would never end on it.
        if (ms.element_bits == 0) return -1;
        // Brings the start marker up to bit 7, counting the shifts. Pattern 00000101 (marker, dot,
        // dash) takes 5, which leaves 2 of the 7 counted bits for its elements.
        while ((ms.element_bits & 0x80) == 0) {
            ++ms.element_bit_count;
            ms.element_bits = int16_t(ms.element_bits << 1);
        }
    }
    for (;;) {
        switch (ms.element_state) {
        case ELEMENT_IDLE:  // next element, or the character is done
            if (ms.element_bit_count >= 7) {
                ms.element_state = ELEMENT_IDLE;
                ms.element_bit_count = 0;
                return -1;
            }
            ++ms.element_bit_count;
            ms.element_bits = int16_t(ms.element_bits << 1);
            ms.element_state = ELEMENT_DASH;
            tone_on();
            if ((ms.element_bits & 0x80) == 0) ms.element_state = ELEMENT_DOT;
            break;
        case ELEMENT_DOT:
            if (dot_step() == 0) return 0;
            ms.element_state = ELEMENT_DOT_GAP;
            tone_off();
            break;
        case ELEMENT_DASH:
            if (dash_step() == 0) return 0;
            ms.element_state = ELEMENT_DASH_GAP;
            tone_off();
            break;
        case ELEMENT_DOT_GAP:
        case ELEMENT_DASH_GAP:
            // Dots and dashes are both followed by a dot's length of silence, the last element of
            // a character included.
            if (dot_step() == 0) return 0;
            ms.element_state = ELEMENT_IDLE;
            break;
        default:
            ms.element_state = ELEMENT_IDLE;
            return -1;
        }
    }
}

int16_t send_step(const char* text, int16_t word_gap_at_end, int16_t show_mode) {
    for (;;) {
        switch (ms.send_state) {
        case SEND_FETCH: {
            uint8_t c = text_at(text, ms.text_position);
            // Reached by an empty text, one ending in a space, or one that became shorter while
            // being sent. The closing gap is still kept.
            if (c == 0) {
                ms.text_position = 0;
                ms.send_state = word_gap_at_end ? SEND_CLOSING_WORD_GAP : SEND_CLOSING_CHAR_GAP;
                break;
            }
            ms.element_bits = morse_pattern(c);
            ++ms.text_position;
            ms.send_state = ms.element_bits == WORD_SPACE_PATTERN ? SEND_SPACE : SEND_CHARACTER;
            break;
        }
        case SEND_CHARACTER:
            if (element_step() == 0) return 0;
            // Past the document limit the character has been heard but is neither shown nor
            // counted, and the text ends without a closing gap.
            if ((ms.sent_count / 5) / 6 + editor.test_first_line > line_store.document_lines) {
                ms.send_state = SEND_FETCH;
                ms.text_position = 0;
                return -1;
            }
            show_character(show_mode);
            ++ms.sent_count;
            // Looking ahead lets the closing gap replace the character gap after the last
            // character, so the two do not add up.
            if (text_at(text, ms.text_position) != 0) {
                ms.send_state = SEND_CHAR_GAP;
            } else {
                ms.text_position = 0;
                ms.send_state = word_gap_at_end ? SEND_CLOSING_WORD_GAP : SEND_CLOSING_CHAR_GAP;
            }
            break;
        case SEND_CHAR_GAP:
            if (char_gap_step() == 0) return 0;
            ms.send_state = SEND_FETCH;
            break;
        case SEND_CLOSING_WORD_GAP:
            if (word_gap_step() == 0) return 0;
            ms.send_state = SEND_FETCH;
            return -1;
        case SEND_CLOSING_CHAR_GAP:
            if (char_gap_step() == 0) return 0;
            ms.send_state = SEND_FETCH;
            return -1;
        case SEND_SPACE:
            if (word_gap_step() == 0) return 0;
            ms.send_state = SEND_FETCH;
            // Spaces do not pass through show_character, so the mask is moved on here; otherwise
            // the character mask_length back would stay readable.
            if (show_mode == MASK_ONE_SHOT && text_layout() && ms.sent_count - settings.mask_length >= 0)
                mask_again(int16_t(ms.sent_count - settings.mask_length));
            ++ms.sent_count;
            break;
        default:
            ms.send_state = SEND_FETCH;
            return -1;
        }
    }
}

bool text_layout() { return settings.test_mode == TEST_MODE_RUFZ_REAL || settings.text_out_active != 0; }

void sent_text_place(int16_t k, int16_t& line, int16_t& column) {
    if (text_layout()) {
        line = int16_t(k / 36 + editor.test_first_line);
        column = int16_t(k % 36 + SENT_COLUMN);
    } else {
        // Index 37 is in group 7, so it falls on the second line in group 1, at 6 + 2 = 8 cells
        // from SENT_COLUMN.
        line = int16_t((k / 5) / 6 + editor.test_first_line);
        column = int16_t(((k / 5) % 6) * 6 + SENT_COLUMN + k % 5);
    }
}

void send_abandon() {
    // The fresh record no longer knows that a tone was sounding, so it has to be stopped here.
    tone_off();
    morse_sender = MorseSender{};
}
