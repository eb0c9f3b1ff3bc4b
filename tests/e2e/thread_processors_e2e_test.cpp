// End to end through a PipeWire server of the test's own (tools/sound_server.sh): the trainer
// in tmux sends a timed test at 1000 while keys are typed. The machine keeps to the processor of
// its renders, and the terminal's threads that it wakes or that wake it (the screen's and the
// keys') keep to the same one. Skips where the tools are missing or where the machine keeps to
// no single processor (a server whose audio thread cannot be found, a machine of one processor).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/tmux_session.h"

TEST(EndToEnd, TheTerminalsThreadsKeepToTheMachinesProcessorWhileSending) {
    std::string why = tmux_trainer_problem();
    if (why.empty()) why = missing_command({"pipewire", "wireplumber", "pipewire-pulse", "pactl", "dbus-daemon"});
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    char dir_template[] = "/tmp/morz-threads-e2e.XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string out = dir_template;
    // Each thread of the trainer as "TID NAME PROCESSORS", the machine's (the process's own) first.
    const std::string script =
        "cd " MORZ_SOURCE_DIR " && . tools/drive_trainer.sh && . tools/sound_server.sh && "
        "trap 'tmux -L \"$sock\" kill-server 2>/dev/null; stop_sound_server; rm -rf \"$dir\"' EXIT && "
        "start_sound_server pipewire " + out + "/server && start_trainer " MORZ_BINARY " && "
        "start_sending 1000 && key A B C && sleep 2 && key D E F && pid=$(trainer_pid) && "
        "for t in /proc/$pid/task/$pid /proc/$pid/task/*; do "
        "echo \"${t##*/} $(cat $t/comm) $(awk '/^Cpus_allowed_list/ {print $2}' $t/status)\"; done > " + out + "/threads.txt";
    std::ofstream(out + "/script") << script;
    ASSERT_EQ(std::system(("bash " + out + "/script > " + out + "/log 2>&1").c_str()), 0) << file_text(out + "/log");
    std::istringstream threads(file_text(out + "/threads.txt"));
    std::string tid, name, cpus, machine_cpus;
    std::map<std::string, std::string> by_name;
    while (threads >> tid >> name >> cpus) {
        if (machine_cpus.empty()) machine_cpus = cpus;
        by_name[name] = cpus;
    }
    ASSERT_FALSE(machine_cpus.empty()) << file_text(out + "/log");
    ASSERT_TRUE(by_name.count("morz-screen") && by_name.count("morz-keys")) << file_text(out + "/threads.txt");
    if (machine_cpus.find_first_of(",-") != std::string::npos)
        GTEST_SKIP() << "skipped: the machine keeps to no single processor here (" << machine_cpus << ")";
    EXPECT_EQ(by_name["morz-screen"], machine_cpus) << file_text(out + "/threads.txt");
    EXPECT_EQ(by_name["morz-keys"], machine_cpus) << file_text(out + "/threads.txt");
    std::filesystem::remove_all(out);
}
