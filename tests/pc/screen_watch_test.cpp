// The machine's look at the screen: every byte that decides the picture counts, nothing else.
#include <gtest/gtest.h>

#include <functional>

#include "pc/devices/conventional_memory.h"
#include "pc/devices/screen_watch.h"
#include "pc/devices/video.h"

TEST(ScreenWatch, EveryByteOfThePictureCountsAndNothingElse) {
    pc::ConventionalMemory mem(pc::kDefaultConventionalFree);
    pc::Video video(mem);
    video.set_geometry(25);
    pc::ScreenWatch watch;
    EXPECT_TRUE(watch.changed(mem, 25));  // the first look
    EXPECT_FALSE(watch.changed(mem, 25));
    struct Case {
        const char* what;
        std::function<void()> change;
        bool seen;
    };
    const Case cases[] = {
        {"a character", [&] { mem.poke(pc::kVideoLinear, 'A'); }, true},
        {"an attribute", [&] { mem.poke(pc::kVideoLinear + 1, 0x70); }, true},
        {"the last cell", [&] { mem.poke(pc::kVideoLinear + 25 * 160 - 2, 'Z'); }, true},
        {"the cursor's place", [&] { video.set_cursor(3, 7); }, true},
        {"the cursor's shape", [&] { video.set_cursor_shape(0x20, 0x07); }, true},
        {"the blink bit", [&] { mem.poke(pc::kBdaModeControl, mem.peek(pc::kBdaModeControl) ^ 0x20); }, true},
        {"below the last row", [&] { mem.poke(pc::kVideoLinear + 25 * 160, 'X'); }, false},
        {"elsewhere in the data area", [&] { mem.poke(0x41A, 0x55); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(watch.changed(mem, 25), c.seen);
        EXPECT_FALSE(watch.changed(mem, 25));  // seen once
    }
    // More rows: the cell below the old last row is on the screen now.
    EXPECT_TRUE(watch.changed(mem, 26));
    mem.poke(pc::kVideoLinear + 25 * 160, 'Y');
    EXPECT_TRUE(watch.changed(mem, 26));
}
