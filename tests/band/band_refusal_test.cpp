// End to end, in tmux: a MORZ_BAND the program cannot take ends it at once with one line on
// standard error (the variable, the bad part, the accepted form) and status 2, before the
// screen is touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/tmux_session.h"

TEST(TerminalConventions, ABadBandIsRefusedBeforeTheScreenIsTouched) {
    std::string why = tmux_problem();
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("not built: ") + MORZ_BINARY;
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    const std::string form =
        "empty (no band), or a comma-separated list of snr=DB (-10 to 30), bw=HZ (100 to 3000), qsb=HZ (0.05 to 1) "
        "or qsb=flutter, qrn=N (0 to 20), qrm=N (0 to 4), seed=N, each at most once";
    struct Case {
        const char* value;
        std::string line;  // after "morz: "
    } cases[] = {
        {"snr=40", "MORZ_BAND=\"snr=40\": \"snr=40\" is not snr=DB from -10 to 30 (dB)"},
        {"snr=6,fading=1", "MORZ_BAND=\"snr=6,fading=1\": \"fading=1\" is not one of: " + form},
        {"qrm=2,qrm=3", "MORZ_BAND=\"qrm=2,qrm=3\": \"qrm=3\" gives qrm a second time; each at most once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TmuxSession t(80, 25, std::string("echo BEFORE-THE-RUN; cd @DIR@ && MORZ_AUDIO=none MORZ_BAND=") + c.value +
                                  " " + MORZ_BINARY);
        ASSERT_TRUE(t.wait_exit()) << t.capture();
        EXPECT_EQ(t.file("status"), "2\n");
        EXPECT_EQ(t.file("stderr"), "morz: " + c.line + "\n");
        EXPECT_EQ(t.file("after"), t.file("before"));
        std::string screen = t.capture();
        EXPECT_NE(screen.find("BEFORE-THE-RUN"), std::string::npos) << "the screen was cleared";
        EXPECT_EQ(screen.find("MOR"), std::string::npos) << screen;
    }
    // Empty, as unset: no band, and the program starts.
    std::string started = shell_output(std::string("cd /tmp && MORZ_AUDIO=none MORZ_BAND= ") + MORZ_BINARY +
                                       " -? 2>&1 </dev/null; echo status $?");
    EXPECT_EQ(started.rfind("MOR Trainer Ver 1.21\n", 0), 0u) << started;
    EXPECT_NE(started.find("status 0"), std::string::npos) << started;
}
