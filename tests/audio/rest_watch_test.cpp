// A device rests only after its renders found nothing to sound for the whole while since the
// latest write.
#include <gtest/gtest.h>

#include "pc/audio/rest_watch.h"

namespace {
using pc::audio::RestWatch;
constexpr uint64_t kSecond = 1000000000;

TEST(RestWatch, RestsAfterAQuietSecondAndAWriteStartsTheQuietAgain) {
    RestWatch w(kSecond);
    EXPECT_FALSE(w.due(5 * kSecond));  // no render yet
    w.rendered(10000000, true);         // quiet from the first render
    EXPECT_FALSE(w.due(kSecond));
    // A write after the quiet began (start-up's resets of the chips): the second counts from the
    // next quiet render, however long ago the first one was.
    w.written(1100000000);
    EXPECT_FALSE(w.due(3 * kSecond));
    w.rendered(3010000000, true);
    EXPECT_FALSE(w.due(4 * kSecond));
    EXPECT_TRUE(w.due(4010000000));
    // A render that found sound ends the quiet.
    w.reset();
    w.rendered(5 * kSecond, true);
    w.rendered(5500000000, false);
    EXPECT_FALSE(w.due(7 * kSecond));
    w.rendered(7 * kSecond, true);
    w.rendered(7500000000, true);  // the quiet goes on: it counts from its first render
    EXPECT_TRUE(w.due(8 * kSecond));
}
}  // namespace
