// The real program's first lines in a pipe: the banner comes first, and the machine's own
// notices (no sound device opened, where none does; a MORZ_SOUNDBOARD that names no board)
// follow the banner's empty line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/tmux_session.h"

TEST(HostStartLines, BannerFirstAndTheNoSoundNoticeAfterIt) {
    if (access(MORZ_BINARY, X_OK) != 0) GTEST_SKIP() << "skipped: the trainer is not built at " << MORZ_BINARY;
    for (const char* audio : {"auto", "none"}) {
        auto lines = text_lines(shell_output(std::string("MORZ_AUDIO=") + audio + " " + MORZ_BINARY + " -? 2>&1"));
        ASSERT_GE(lines.size(), 6u) << audio;
        EXPECT_EQ(lines[0], "MOR Trainer Ver 1.21");
        EXPECT_EQ(lines[3], "");
        const std::string notice = "No audio output could be opened: the program runs silent.";
        size_t at = 4;
        if (lines[at] == notice) {
            EXPECT_STREQ(audio, "auto") << "a machine silent by choice prints no notice";
            ++at;
        }
        EXPECT_EQ(lines[at], "") << audio;  // the usage text starts with two line ends
        EXPECT_EQ(lines[at + 2], "Usage:    MORZ [filename][-BEEP][-S][-Axxx][-?|-H|/?|/H]") << audio;
        for (size_t i = 5; i < lines.size(); ++i) {
            EXPECT_NE(lines[i], notice) << audio;
        }
    }
}

TEST(HostStartLines, UnknownSoundBoardIsOneLineAndTheDefault) {
    if (access(MORZ_BINARY, X_OK) != 0) GTEST_SKIP() << "skipped: the trainer is not built at " << MORZ_BINARY;
    for (const char* board : {"bogus", "sb16:300", "sbpro:240"}) {
        auto lines = text_lines(shell_output(std::string("MORZ_AUDIO=none MORZ_SOUNDBOARD=") + board + " " +
                                             MORZ_BINARY + " -? 2>&1"));
        ASSERT_GE(lines.size(), 6u) << board;
        std::string notice = std::string("MORZ_SOUNDBOARD=") + board + " names no board: the sb16 at 220 is used.";
        bool known = std::string(board) == "sbpro:240";
        EXPECT_EQ(lines[4] == notice, !known) << board;
        EXPECT_EQ(lines[known ? 4 : 5], "") << board;
    }
}
