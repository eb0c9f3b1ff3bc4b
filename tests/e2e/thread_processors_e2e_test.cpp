// End to end through a PipeWire server of the test's own (tools/sound_server.sh): the trainer
// in tmux, or in its window on an X server of its own, sends a timed test at 1000 while keys are
// typed. The machine keeps to the processor of its renders, and the front end's threads that it
// wakes or that wake it (the terminal's screen and key threads, the window's one) keep to the
// same one. Skips where the tools are missing or where the machine keeps to no single processor
// (a server whose audio thread cannot be found, a machine of one processor).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/tmux_session.h"
#include "tests/support/x_session.h"

namespace {

struct Threads {
    std::string why_skipped;                    // not run, or no single processor to keep to
    std::string machine_cpus;                   // the process's own thread's processors
    std::map<std::string, std::string> by_name;  // each thread's processors
    std::string listing;
};

// Sends at 1000 through drive_trainer.sh with SCREEN=screen, types, and lists the threads.
Threads threads_while_sending(const std::string& screen) {
    Threads r;
    r.why_skipped = missing_command({"pipewire", "wireplumber", "pipewire-pulse", "pactl", "dbus-daemon"});
    if (!r.why_skipped.empty()) return r;
    char dir_template[] = "/tmp/morz-threads-e2e.XXXXXX";
    EXPECT_NE(mkdtemp(dir_template), nullptr);
    const std::string out = dir_template;
    // Each thread of the trainer as "TID NAME PROCESSORS", the machine's (the process's own) first.
    const std::string script =
        "cd " MORZ_SOURCE_DIR " && SCREEN=" + screen + " && . tools/drive_trainer.sh && . tools/sound_server.sh && "
        "trap 'stop_trainer; stop_sound_server; rm -rf \"$dir\"' EXIT && "
        "start_sound_server pipewire " + out + "/server && start_trainer " MORZ_BINARY " && "
        "start_sending 1000 && key A B C && sleep 2 && key D E F && pid=$(trainer_pid) && "
        "for t in /proc/$pid/task/$pid /proc/$pid/task/*; do "
        "echo \"${t##*/} $(cat $t/comm) $(awk '/^Cpus_allowed_list/ {print $2}' $t/status)\"; done > " + out + "/threads.txt";
    std::ofstream(out + "/script") << script;
    int rc = std::system(("bash " + out + "/script > " + out + "/log 2>&1").c_str());
    EXPECT_EQ(rc, 0) << file_text(out + "/log");
    r.listing = file_text(out + "/threads.txt");
    std::istringstream threads(r.listing);
    std::string tid, name, cpus;
    while (threads >> tid >> name >> cpus) {
        if (r.machine_cpus.empty()) r.machine_cpus = cpus;
        r.by_name[name] = cpus;
    }
    EXPECT_FALSE(r.machine_cpus.empty()) << file_text(out + "/log");
    if (r.machine_cpus.find_first_of(",-") != std::string::npos)
        r.why_skipped = "the machine keeps to no single processor here (" + r.machine_cpus + ")";
    std::filesystem::remove_all(out);
    return r;
}

}  // namespace

TEST(EndToEnd, TheTerminalsThreadsKeepToTheMachinesProcessorWhileSending) {
    std::string why = tmux_trainer_problem();
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    Threads t = threads_while_sending("terminal");
    ASSERT_TRUE(t.by_name.empty() || (t.by_name.count("morz-screen") && t.by_name.count("morz-keys"))) << t.listing;
    if (!t.why_skipped.empty()) GTEST_SKIP() << "skipped: " << t.why_skipped;
    EXPECT_EQ(t.by_name["morz-screen"], t.machine_cpus) << t.listing;
    EXPECT_EQ(t.by_name["morz-keys"], t.machine_cpus) << t.listing;
}

TEST(EndToEnd, TheWindowsThreadKeepsToTheMachinesProcessorWhileSending) {
    std::string why = x_problem();
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("the trainer is not built at ") + MORZ_BINARY;
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    Threads t = threads_while_sending("window");
    ASSERT_TRUE(t.by_name.empty() || t.by_name.count("morz-window")) << t.listing;
    if (!t.why_skipped.empty()) GTEST_SKIP() << "skipped: " << t.why_skipped;
    EXPECT_EQ(t.by_name["morz-window"], t.machine_cpus) << t.listing;
}
