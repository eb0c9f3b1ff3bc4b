// The gap tool's account of each gap in the sound (tools/gap_causes.awk): what else came within
// 100 ms of it, how many gaps came with the server or the host holding others up too, and how
// many moments at random had the same beside them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
std::string causes(const std::string& events, const std::string& from, const std::string& to) {
    char buf[] = "/tmp/morz-gaps-XXXXXX";
    int fd = mkstemp(buf);
    close(fd);
    std::ofstream(buf) << events;
    std::string cmd = "awk -v from=" + from + " -v to=" + to + " -f " MORZ_SOURCE_DIR "/tools/gap_causes.awk " + buf;
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char line[512];
    while (p && fgets(line, sizeof line, p)) out += line;
    if (p) pclose(p);
    unlink(buf);
    return out;
}
}  // namespace

TEST(GapCauses, EachGapInTheCountedMinutesGetsWhatCameWithin100Ms) {
    // (Times as the tool gives them: seconds since the epoch, to the microsecond.)
    std::string events =
        "1798290000.000000 gap\n"           // before the count: left out
        "1798290010.000000 gap\n"           // the server's reference stream ran dry 40 ms later
        "1798290010.040000 reference\n"
        "1798290020.000000 late 30.000\n"   // the watcher was due 50 ms before, woke 30 ms late:
        "1798290020.050000 gap\n"           // the stall ends 20 ms before the gap
        "1798290030.000000 late 20.000\n"   // a stall ended 130 ms before the gap
        "1798290030.150000 gap\n"
        "1798290030.300000 reference\n"     // and 150 ms after it: neither counts
        "1798290040.000000 gap\n"
        "1798290040.150000 steal cpu3 2\n"  // time stolen within the 100 ms after it
        "1798290050.450000 late 10.000\n"   // beside no gap, but beside the moments at 50.5
        "1798290060.550000 reference\n"     // and 60.5 s
        "1798290070.560000 steal cpu0 1\n"  // and stolen ticks beside the moment at 70.5 s
        "1798290099.000000 gap\n";          // after the count: left out
    EXPECT_EQ(causes(events, "1798290005.000000", "1798290090.000000"),
              "gap at 5 s, the reference stream +40 ms\n"
              "gap at 15 s, the watcher 30.0 ms late at -50 ms\n"
              "gap at 25 s: nothing else within 100 ms\n"
              "gap at 35 s, stolen ticks (cpu3 2) by +150 ms\n"
              "2 of 4 gaps came with the reference stream's or the watcher late beside them, 1 with stolen ticks\n"
              // Moments 5.5, 6.5 ... 89.5 s: two have something within 100 ms, and one more
              // had stolen ticks.
              "(of 85 moments a second apart, 2 had the reference stream's or the watcher late beside them, 1 stolen ticks)\n");
}

TEST(GapCauses, NoGapsSaysSo) {
    EXPECT_EQ(causes("1798290010.000000 reference\n1798290011.000000 late 5.000\n", "1798290000", "1798290100"),
              "0 of 0 gaps came with the reference stream's or the watcher late beside them, 0 with stolen ticks\n"
              "(of 100 moments a second apart, 0 had the reference stream's or the watcher late beside them, 0 stolen ticks)\n");
}
