// The two line templates of the copy document: a blank copy line and the separator that
// closes a test block.
#pragma once
#include <cstdint>

struct LineTemplates {
    uint8_t blank_line[80] = {};
    uint8_t separator_line[80] = {};
};
extern LineTemplates templates;
void build_line_templates();
