#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "pc/audio/audio_format.h"
#include "pc/audio/audio_output.h"
#include "pc/audio/keying_edges.h"
#include "pc/audio/speaker_source.h"
#include "pc/audio/wav_file.h"
#include "tests/support/file_size_limit.h"

namespace {
std::string temp_path(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".wav")).string();
}

std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24));
}
}  // namespace

TEST(WavFile, HeaderCountsTheDataWhileTheFileGrows) {
    std::string path = temp_path("morz-wav");
    pc::audio::WavFile wav;
    ASSERT_TRUE(wav.open(path));
    std::vector<int16_t> samples(2 * 1000, 1234);
    for (int round = 1; round <= 3; ++round) {
        wav.append(samples.data(), samples.size());
        // Read as a killed run would leave it: still open.
        std::vector<uint8_t> b = bytes_of(path);
        ASSERT_EQ(b.size(), 44u + 4000u * unsigned(round));
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(le32(b, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(le32(b, 24), 48000u);
        EXPECT_EQ(b[22], 2);   // channels
        EXPECT_EQ(b[34], 16);  // bits
        EXPECT_EQ(le32(b, 40), b.size() - 44);
    }
    wav.close();
    EXPECT_EQ(pc::audio::read_wav_channel(path.c_str(), 1).size(), 3000u);
    std::filesystem::remove(path);
}

// A file size limit that the file reaches (its signal ignored, as the trainer has it): the
// write that fails ends the file, whose header counts what was written before it; nothing is
// written after it; the output tells it once, and the program's sound goes on unwritten.
TEST(WavFile, AFailedWriteEndsTheFileAndIsToldOnce) {
    std::string path = temp_path("morz-wav-limit");
    {
        FileSizeLimit limit(10000);
        pc::audio::WavFile wav;
        ASSERT_TRUE(wav.open(path));
        std::vector<int16_t> samples(2 * 1000, 1234);
        EXPECT_TRUE(wav.append(samples.data(), samples.size()));
        EXPECT_TRUE(wav.append(samples.data(), samples.size()));
        EXPECT_FALSE(wav.append(samples.data(), samples.size()));  // 12044 bytes do not fit
        EXPECT_EQ(wav.error(), EFBIG);
        EXPECT_EQ(bytes_of(path).size(), 44u + 8000u);  // what the failed write left is cut off
        EXPECT_FALSE(wav.append(samples.data(), 2));
        wav.close();
        EXPECT_EQ(bytes_of(path).size(), 44u + 8000u);
        EXPECT_EQ(le32(bytes_of(path), 40), 8000u);
        EXPECT_EQ(pc::audio::read_wav_channel(path.c_str(), 1).size(), 2000u);

        std::atomic<uint64_t> now{0};
        auto clock = [&] { return now.load(); };
        std::vector<std::string> printed;
        std::mutex printed_mutex;
        auto out = pc::audio::open_audio_output(("wav:" + path).c_str(), {clock, clock}, [&](const std::string& s) {
            std::lock_guard<std::mutex> lock(printed_mutex);
            printed.push_back(s);
        });
        ASSERT_EQ(out->describe(), "wav:" + path);
        now = 1'000'000'000;  // a second: far more than the limit holds
        for (int i = 0; i < 100 && bytes_of(path).size() < 9000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        now = 2'000'000'000;
        out.reset();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].rfind("The sound could not be written to " + path + " (File too large): the file ends at 0.", 0), 0u)
            << printed[0];
        EXPECT_EQ(bytes_of(path).size(), 44u);
    }
    std::filesystem::remove(path);
}

TEST(WavOutput, RendersTheStreamInRealTimeByTheEmulatedClockAndFlushesItAtTheEnd) {
    std::string path = temp_path("morz-wav-out");
    // The emulated clock trails the host's by more than the latency: a file kept by the host
    // clock would render each write's frame before the write arrives.
    constexpr uint64_t kLagNs = 2 * pc::audio::kOutputLatencyNs;
    auto t0 = std::chrono::steady_clock::now() - std::chrono::nanoseconds(kLagNs);
    auto host = [t0] {
        return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count());
    };
    auto clock = [host] { return host() - kLagNs; };
    std::vector<std::string> printed;
    auto out = pc::audio::open_audio_output(("wav:" + path).c_str(), {host, clock},
                                            [&](const std::string& s) { printed.push_back(s); });
    ASSERT_EQ(out->describe(), "wav:" + path);
    out->post(0x43, 0xB6, clock());
    out->post(0x42, 0xD3, clock());
    out->post(0x42, 0x05, clock());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    uint64_t on = clock();
    out->post(0x61, 0x03, on);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    uint64_t off = clock();
    out->post(0x61, 0x00, off);
    // The file grows while the program runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GT(bytes_of(path).size(), 44u + 4u * 48000u / 10u);
    out.reset();
    EXPECT_TRUE(printed.empty());

    std::vector<float> left = pc::audio::read_wav_channel(path.c_str(), 0);
    auto edges = pc::audio::find_keying_edges(left, pc::audio::SpeakerSource::kAmplitude, 40);
    ASSERT_EQ(edges.size(), 2u);
    double lat = pc::audio::kLatencyFrames;
    EXPECT_NEAR(edges[0].frame, double(on) * 48e-6 + lat, 1.0);
    EXPECT_NEAR(edges[1].frame, double(off) * 48e-6 + lat, 1.0);
    // The tail after the last sound is written at the end.
    EXPECT_GT(double(left.size()), edges[1].frame + 0.1 * 48000);
    std::filesystem::remove(path);
}

TEST(AudioOutput, ChoicesOfMorzAudio) {
    auto clock = [] { return uint64_t(0); };
    std::vector<std::string> printed;
    auto print = [&](const std::string& s) { printed.push_back(s); };
    EXPECT_EQ(pc::audio::open_audio_output("none", {clock, clock}, print)->describe(), "none");
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(pc::audio::open_audio_output("wav:/nonexistent-dir/x.wav", {clock, clock}, print)->describe(), "none");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("runs silent"), std::string::npos);
    printed.clear();
    // A file that is created but takes no byte is no output either.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(pc::audio::open_audio_output("wav:/dev/full", {clock, clock}, print)->describe(), "none");
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0], "Cannot write the sound to /dev/full: the program runs silent.");
        printed.clear();
    }
    // A value the start refuses (one rule for every MORZ_ variable) is never opened.
    for (const char* refused : {"loud", "wav:", ""}) {
        EXPECT_FALSE(pc::audio::audio_setting_valid(refused)) << refused;
        EXPECT_EQ(pc::audio::open_audio_output(refused, {clock, clock}, print)->describe(), "none");
    }
    EXPECT_TRUE(printed.empty());
    for (const char* taken : {"auto", "none", "wav:x.wav"}) EXPECT_TRUE(pc::audio::audio_setting_valid(taken)) << taken;
    // auto: a real device or one line saying the program runs silent.
    auto out = pc::audio::open_audio_output(nullptr, {clock, clock}, print);
    if (out->describe() == "none") {
        EXPECT_EQ(printed.size(), 1u);
    } else {
        EXPECT_TRUE(out->describe() == "pipewire" || out->describe().rfind("sdl:", 0) == 0) << out->describe();
        EXPECT_TRUE(printed.empty());
    }
}
