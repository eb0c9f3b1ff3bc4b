// Text from outside shown in plain lines: control bytes and broken UTF-8 as \xNN, the rest as
// it is.
#include <gtest/gtest.h>

#include "pc/visible_text.h"

TEST(VisibleText, ControlBytesAndBrokenUtf8AreWrittenOut) {
    struct Case {
        std::string in, text, lines;
    };
    const Case cases[] = {
        {"QA1XYZ.TXT", "QA1XYZ.TXT", "QA1XYZ.TXT"},
        {"\033]0;X\007\033[2J.", "\\x1B]0;X\\x07\\x1B[2J.", "\\x1B]0;X\\x07\\x1B[2J."},
        {"a\nb\tc\r", "a\\x0Ab\\x09c\\x0D", "a\nb\tc\\x0D"},
        {"\x7f", "\\x7F", "\\x7F"},
        {"\xc3\xbc\xe2\x94\x82", "\xc3\xbc\xe2\x94\x82", "\xc3\xbc\xe2\x94\x82"},  // ü and a box line
        {"\xc2\x9b" "2J", "\\xC2\\x9B2J", "\\xC2\\x9B2J"},                        // CSI as a C1 control
        {"\x9b" "2J", "\\x9B2J", "\\x9B2J"},                                      // CSI as a lone byte
        {"\xe2\x94", "\\xE2\\x94", "\\xE2\\x94"},                                 // cut short
        {"\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF"},                                 // over-long
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::visible_text(c.in), c.text);
        EXPECT_EQ(pc::visible_lines(c.in), c.lines);
    }
}
