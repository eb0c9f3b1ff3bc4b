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
    const std::string form = "snr=DB,bw=HZ,qsb=HZ or qsb=flutter,qrn=N,qrm=N,seed=N, each at most once";
    struct Case {
        const char* value;
        std::string line;  // after "morz: MORZ_BAND: "
    } cases[] = {
        {"snr=40", "\"snr=40\": snr=DB takes -10 to 30 (dB)"},
        {"snr=6,fading=1", "\"fading=1\" is not a band condition; the accepted form is " + form},
        {"qrm=2,qrm=3", "\"qrm=3\": qrm is given twice; the accepted form is " + form},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TmuxSession t(80, 25, std::string("echo BEFORE-THE-RUN; cd @DIR@ && MORZ_AUDIO=none MORZ_BAND=") + c.value +
                                  " " + MORZ_BINARY);
        ASSERT_TRUE(t.wait_exit()) << t.capture();
        EXPECT_EQ(t.file("status"), "2\n");
        EXPECT_EQ(t.file("stderr"), "morz: MORZ_BAND: " + c.line + "\n");
        EXPECT_EQ(t.file("after"), t.file("before"));
        std::string screen = t.capture();
        EXPECT_NE(screen.find("BEFORE-THE-RUN"), std::string::npos) << "the screen was cleared";
        EXPECT_EQ(screen.find("MOR"), std::string::npos) << screen;
    }
}
