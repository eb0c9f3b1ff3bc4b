// Morse sent at 200 characters per minute on the real machine into MORZ_AUDIO=wav:FILE is read
// back by an independent decoder, multimon-ng, after sox has slowed it to half speed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "pc/host/host_machine.h"
#include "pc/pc.h"
#include "src/morse/morse_sender.h"
#include "src/morse/morse_table.h"
#include "src/shared/tick_clock.h"
#include "src/morse/tone.h"
#include "src/shared/line_store.h"
#include "tests/support/trainer_fixture.h"

namespace {
// Collects what the command prints on standard output, 256 bytes at most per read, until a read
// gives 0; if popen fails the result is an empty string.
std::string run_command(const std::string& cmd) {
    std::string out;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Calls send_step once per tick, between tick_start and tick_wait, until it returns non-zero.
void send_on_host(const char* text, int16_t speed) {
    tone_set_frequency(800);
    tick_set_speed(speed);
    for (;;) {
        tick_start();
        int16_t done = send_step(text, -1, -1);
        tick_wait();
        if (done) break;
    }
}
}  // namespace

TEST(MultimonDecode, ReadsTwoHundredCharactersPerMinute) {
    if (!have("sox") || !have("multimon-ng")) GTEST_SKIP() << "sox and multimon-ng are needed (scripts/deps.sh test)";
    std::string path =
        (std::filesystem::temp_directory_path() / ("morz-multimon-" + std::to_string(getpid()) + ".wav")).string();
    const char* saved = std::getenv("MORZ_AUDIO");
    // Copied before setenv, which may invalidate the pointer getenv returned; from then on the
    // pointer only tells whether the variable was set.
    std::string saved_value = saved ? saved : "";
    setenv("MORZ_AUDIO", ("wav:" + path).c_str(), 1);
    {
        // The machine lives in its own scope, so its destructor has run before sox opens the file.
        pc::HostMachine machine(pc::HostMachine::config_from_env());
        trainer_fixture::install(machine);
        morse_table_build();
        line_store.document_lines = 1000;
        pc::idle(200000000);
        send_on_host("CQ DE MORZ 5NN TEST", 200);
        // Uninstalled while the machine still exists, so that no pointer to it is left once the
        // scope ends.
        pc::install(nullptr);
    }
    if (saved) {
        setenv("MORZ_AUDIO", saved_value.c_str(), 1);
    } else {
        // A variable that was absent is removed, since getenv tells unset from empty.
        unsetenv("MORZ_AUDIO");
    }
    // 220.5 x speed: multimon-ng reads the raw stream as 22050 Hz, half the rate sox writes.
    std::string decoded = run_command("sox '" + path +
                                      "' -r 44100 -c 1 -b 16 -e signed -t raw - | "
                                      "multimon-ng -q -c -a MORSE_CW -d 60 -g 60 -y -t raw - 2>/dev/null");
    // A substring search, so other decoder output around the text does no harm.
    EXPECT_NE(decoded.find("CQ DE MORZ 5NN TEST"), std::string::npos) << decoded;
    // Reached even when the check above fails, because EXPECT_NE does not end the test.
    std::filesystem::remove(path);
}
