// Wrapping a notice to the width of a narrow terminal: at blanks, nothing lost, long words cut.
#include <gtest/gtest.h>

#include "pc/terminal/wrap_text.h"

TEST(WrapText, BreaksAtBlanksWithinTheWidth) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Terminal too small: 20 x 10, needs 80 x 25", 20, {"Terminal too small:", "20 x 10, needs 80 x", "25"}},
        {"Terminal too small: 20 x 10, needs 80 x 25", 80, {"Terminal too small: 20 x 10, needs 80 x 25"}},
        {"abcdefghij klm", 4, {"abcd", "efgh", "ij", "klm"}},
        {"two  blanks", 5, {"two", "blank", "s"}},
        {"exact fit", 9, {"exact fit"}},
        {"", 10, {}},
        {"any", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::wrap_text(c.text, c.width), c.lines) << c.text << " / " << c.width;
    }
}
