// The real program's first lines in a pipe: the banner comes first, and the machine's own
// notice (no sound device opened, where none does) follows the banner's empty line; a value of
// a MORZ_ variable the program cannot take ends it before any of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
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

// One rule for every MORZ_ variable: a value the program cannot take is one line on standard
// error (the variable, the value with its control bytes shown, the accepted forms), status 2,
// and nothing on standard output; accepted values start the program.
TEST(HostStartLines, RefusedEnvironmentValueIsOneLineAndStatusTwo) {
    if (access(MORZ_BINARY, X_OK) != 0) GTEST_SKIP() << "skipped: the trainer is not built at " << MORZ_BINARY;
    struct Case {
        const char* variable;
        const char* value;
        const char* accepted;  // nullptr: the value is taken
    };
    const char* board = "sb16, sbpro, sb (each may end in :210, :220, :230, :240, :250, :260 or :280), adlib, none";
    const Case cases[] = {
        {"MORZ_SCREEN", "bogus", "terminal, window"},      {"MORZ_SCREEN", "", "terminal, window"},
        {"MORZ_ROWS", "24", "25, 43, 50"},                 {"MORZ_ROWS", "43", nullptr},
        {"MORZ_AUDIO", "wav:", "auto, none, wav:PATH"},    {"MORZ_AUDIO", "pulse", "auto, none, wav:PATH"},
        {"MORZ_SOUNDBOARD", "bogus", board},               {"MORZ_SOUNDBOARD", "sb16:270", board},
        {"MORZ_SOUNDBOARD", "adlib:240", board},           {"MORZ_SOUNDBOARD", "sbpro:240", nullptr},
        {"MORZ_XMS", "of", "on, off, refuse"},             {"MORZ_XMS", "refuse", nullptr},
        {"MORZ_PRINTER", "lpr", "lp, file:PATH, none"},    {"MORZ_PRINTER", "file:", "lp, file:PATH, none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        std::string dir = "/tmp/morz-env-" + std::to_string(getpid());
        std::string run = "mkdir -p " + dir + " && cd " + dir + " && env MORZ_AUDIO=none " + c.variable + "='" +
                          c.value + "' " + MORZ_BINARY + " -? >out 2>err </dev/null; echo $?";
        std::string status = shell_output(run);
        std::string out = file_text(dir + "/out"), err = file_text(dir + "/err");
        std::system(("rm -rf " + dir).c_str());
        if (c.accepted == nullptr) {
            EXPECT_EQ(status, "0\n") << err;
            EXPECT_EQ(out.rfind("MOR Trainer Ver 1.21\n", 0), 0u) << out << err;
            continue;
        }
        EXPECT_EQ(status, "2\n");
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, std::string("morz: ") + c.variable + "=\"" + c.value + "\" is not one of: " + c.accepted + "\n");
    }
    // The value's control bytes do not reach the terminal.
    std::string err = shell_output(std::string("MORZ_XMS=\"$(printf 'x\\033]0;T\\007\\nz')\" ") + MORZ_BINARY +
                                   " 2>&1 >/dev/null </dev/null");
    EXPECT_EQ(err, "morz: MORZ_XMS=\"x\\x1B]0;T\\x07\\x0Az\" is not one of: on, off, refuse\n");
}

// A file name is shown as the user gave it, but its control bytes as visible escapes: the
// start-up line cannot retitle or clear the terminal. The refusal ends with status 2.
TEST(HostStartLines, BadFilenameShowsControlBytesAsEscapes) {
    if (access(MORZ_BINARY, X_OK) != 0) GTEST_SKIP() << "skipped: the trainer is not built at " << MORZ_BINARY;
    std::string out = shell_output(std::string("MORZ_AUDIO=none ") + MORZ_BINARY +
                                   " \"$(printf '\\033]0;X\\007\\033[2J.')\" </dev/null 2>&1; echo \" $?\"");
    auto lines = text_lines(out);
    ASSERT_GE(lines.size(), 5u) << out;
    EXPECT_EQ(lines[4], "Bad filename: \\x1B]0;X\\x07\\x1B[2J.");
    EXPECT_EQ(lines.back(), " 2");
    EXPECT_EQ(out.find('\033'), std::string::npos);
}

// The machine's own start-up line about a WAV file it cannot write shows the path's control
// bytes as escapes too.
TEST(HostStartLines, WavPathShowsControlBytesAsEscapes) {
    if (access(MORZ_BINARY, X_OK) != 0) GTEST_SKIP() << "skipped: the trainer is not built at " << MORZ_BINARY;
    std::string out = shell_output(std::string("MORZ_AUDIO=\"wav:/nonexistent/$(printf '\\033[2J\\033]0;X\\007')x.wav\" ") +
                                   MORZ_BINARY + " -? </dev/null 2>&1");
    EXPECT_NE(out.find("Cannot write the sound to /nonexistent/\\x1B[2J\\x1B]0;X\\x07x.wav"), std::string::npos) << out;
    EXPECT_EQ(out.find('\033'), std::string::npos);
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
