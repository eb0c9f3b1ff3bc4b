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

// A sound file that takes no byte is said among the start-up lines, as one that cannot be
// created; one that stops taking bytes later (a file size limit, its signal ignored) is said
// once on standard error when the program ends.
TEST(HostStartLines, SoundFileThatCannotBeWrittenIsSaidOnce) {
    if (access(MORZ_BINARY, X_OK) != 0) GTEST_SKIP() << "skipped: the trainer is not built at " << MORZ_BINARY;
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "skipped: no /dev/full";
    auto lines = text_lines(shell_output(std::string("MORZ_AUDIO=wav:/dev/full ") + MORZ_BINARY + " -? 2>&1"));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "Cannot write the sound to /dev/full: the program runs silent.");
    EXPECT_EQ(lines[5], "");

    char tmpl[] = "/tmp/morz-wav-limit-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string wav = std::string(tmpl) + "/x.wav";
    std::string err = shell_output("sh -c \"trap '' XFSZ; ulimit -f 1; MORZ_AUDIO=wav:" + wav + " " + MORZ_BINARY +
                                   " -? 2>&1 >/dev/null\"");
    std::string said = "morz: The sound could not be written to " + wav + " (File too large): the file ends at 0.0 s.\n";
    EXPECT_EQ(err, said);
    std::string out = shell_output("sh -c \"trap '' XFSZ; ulimit -f 1; MORZ_AUDIO=wav:" + wav + " " + MORZ_BINARY +
                                   " -? 2>/dev/null\"");
    EXPECT_EQ(out.find("could not be written"), std::string::npos);
    std::system((std::string("rm -rf ") + tmpl).c_str());
}
