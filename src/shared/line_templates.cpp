#include "src/shared/line_templates.h"

#include <cstring>

#include "src/screen/screen.h"
#include "src/shared/editor_state.h"

LineTemplates templates;

// A blank copy line, and the separator that closes a test block: a rule with a dot in each
// gap column of the copy groups.
void build_line_templates() {
    std::memset(templates.blank_line, ' ', 79);
    templates.blank_line[BAR_COLUMN] = GLYPH_VERTICAL;
    templates.blank_line[79] = 0;

    std::memset(templates.separator_line, GLYPH_HORIZONTAL, 79);
    for (int col = 1; col <= 37; col += 6) templates.separator_line[col] = GLYPH_RULE_DOT;
    templates.separator_line[BAR_COLUMN] = GLYPH_VERTICAL;
    templates.separator_line[79] = 0;
}
