// End to end through a PipeWire or PulseAudio server of the test's own (tools/sound_server.sh: a
// 48 kHz null sink, its monitor recorded): the timing bench sends at 1000 through the server's
// own stream, 300 ms after the device opened, with two pauses in which the device rests and opens
// again. Every edge is heard, on the frame of its stamp from the first edge on, in each
// run between rests. Through PulseAudio a gap in the sound is counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first of tools that is not installed, or "".
std::string missing(std::initializer_list<const char*> tools) {
    for (const char* tool : tools)
        if (std::system(("command -v " + std::string(tool) + " >/dev/null").c_str()) != 0) return tool;
    return "";
}

// Sends through the server's own stream, lead_ms after it opened, and checks the recording: every
// edge heard, each run between rests within two samples of its own line from its first edge.
void keys_every_edge(const char* server, const char* output, int lead_ms, std::initializer_list<const char*> tools) {
    if (std::string tool = missing(tools); !tool.empty()) GTEST_SKIP() << "skipped: " << tool << " is missing";
    const std::string build = std::filesystem::path(MORZ_BINARY).parent_path().string();
    char dir_template[] = "/tmp/morz-keying-e2e.XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string out = dir_template;
    const std::string command = "env SERVER=" + std::string(server) +
                                " CAPTURE=0 MORZ_BENCH_SECONDS=15 MORZ_BENCH_PAUSES=2 MORZ_BENCH_LEAD_MS=" +
                                std::to_string(lead_ms) + " bash " MORZ_SOURCE_DIR "/tools/pulse_keying.sh " +
                                build + " 0 " + out + " > " + out + "/log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << slurp(out + "/log");
    const std::string bench = slurp(out + "/bench.txt");
    EXPECT_NE(bench.find(" edges through " + std::string(output) + " "), std::string::npos) << bench;
    EXPECT_NE(bench.find(" 2 rests"), std::string::npos) << bench;
    const std::string keying = slurp(out + "/keying.txt");
    std::regex run_line(R"(run (\d+): (\d+) edges recorded, (\d+) stamped, (\d+) without an edge; max ([0-9.]+) samples)");
    int runs = 0;
    for (auto it = std::sregex_iterator(keying.begin(), keying.end(), run_line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        ++runs;
        EXPECT_EQ(m[2], m[3]) << m[0];
        EXPECT_EQ(m[4], "0") << m[0];
        EXPECT_LE(std::stod(m[5]), 2.0) << m[0];
    }
    EXPECT_EQ(runs, 3) << keying;
    std::filesystem::remove_all(out);
}
}  // namespace

TEST(EndToEnd, PipewireKeysEveryEdgeOnItsFrameFromTheFirstAndAfterRests) {
    keys_every_edge("pipewire", "pipewire", 300, {"pipewire", "wireplumber", "pipewire-pulse", "pactl", "parec", "dbus-daemon"});
}

TEST(EndToEnd, PulseaudioKeysEveryEdgeOnItsFrameFromTheFirstAndAfterRests) {
    keys_every_edge("pulse", "pulseaudio", 300, {"pulseaudio", "pactl", "pacat", "parec"});
}

TEST(EndToEnd, PulseaudioGapIsCountedByTheBench) {
    // The bench stopped for 200 ms while it sends through PulseAudio's own stream: the server
    // finds the stream's buffer empty, and the bench says so.
    if (std::string tool = missing({"pulseaudio", "pactl", "pacat"}); !tool.empty())
        GTEST_SKIP() << "skipped: " << tool << " is missing";
    const std::string build = std::filesystem::path(MORZ_BINARY).parent_path().string();
    char dir_template[] = "/tmp/morz-gap-e2e.XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string out = dir_template;
    const std::string script = ". " MORZ_SOURCE_DIR "/tools/sound_server.sh && trap stop_sound_server EXIT && "
                               "start_sound_server pulse " + out + "/server && keep_sink_running && "
                               "{ MORZ_BENCH_SECONDS=6 MORZ_BENCH_LEAD_MS=300 " + build +
                               "/morse_timing_bench --sdl " + out + "/stamps.txt > " + out + "/bench.txt & b=$!; "
                               "sleep 2.5; kill -STOP $b; sleep 0.2; kill -CONT $b; wait $b; }";
    ASSERT_EQ(std::system(("bash -c '" + script + "' > " + out + "/log 2>&1").c_str()), 0) << slurp(out + "/log");
    const std::string bench = slurp(out + "/bench.txt");
    EXPECT_NE(bench.find(" edges through pulseaudio "), std::string::npos) << bench;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(bench, m, std::regex(R"((\d+) gaps reported by the sound server)"))) << bench;
    EXPECT_GE(std::stoi(m[1]), 1) << bench;
    std::filesystem::remove_all(out);
}
