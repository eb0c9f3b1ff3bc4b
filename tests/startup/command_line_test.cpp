// The command line: options in any case, document names, the usage text and bad names.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "src/startup/command_line.h"
#include "src/shared/settings.h"
#include "src/sound/sound_board.h"
#include "tests/support/trainer_run.h"
#include "tests/support/trainer_fixture.h"

namespace {

// Compared with the whole console text, so spaces and line ends count. Adjacent literals join: the
// five spaces on either side of a break make the ten that align the example lines.
const char* kUsage =
    "\n\nUsage:    MORZ [filename][-BEEP][-S][-Axxx][-?|-H|/?|/H]\n\n-BEEP: disable sound card.\n-S   : enable "
    "ALT+Function key for security.\n-Axxx: ignore sound card check routine\n       and force its base address "
    "to xxx.\nxxx(base address): 220,240,260,280,210,230,250,388\n\nExample:  MORZ\n          MORZ QA1XYZ\n     "
    "     MORZ QB3XYZ -S\n          MORZ QC1XYZ -BEEP\n          MORZ -A220\n\n";

// What a run leaves besides the globals: options and the document name land in settings,
// command_line and sound_board, which the tests read directly after parse.
struct Parsed {
    int exit_status = -1;  // -1: no exit
    std::string console;
};

// Runs parse_command_line alone on a fresh machine, as if started with these arguments. The list
// is taken by value because argv needs writable strings that outlive the call.
Parsed parse(std::vector<std::string> args) {
    pc::TestMachine m;
    trainer_fixture::install(m);
    // The program name has to go in before the pointers are collected, since inserting moves the
    // strings. {"-a388"} gives argc 2 and argv {"MORZ", "-a388", nullptr}.
    args.insert(args.begin(), "MORZ");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Parsed p;
    // On the test machine a program exit arrives as an exception; catching it here keeps the
    // status and lets the console text be read afterwards.
    try {
        parse_command_line(int(args.size()), argv.data());
    } catch (const pc::ProgramExit& e) {
        p.exit_status = e.status;
    }
    p.console = m.console;
    return p;
}

}  // namespace

struct NameCase {
    std::vector<std::string> args;
    const char* file_name;  // nullptr: the program ends with "Bad filename"
    // The name as the refusal prints it, in capitals and without an added ".TXT"; unused when the
    // name is accepted.
    const char* shown;
};

class DocumentName : public testing::TestWithParam<NameCase> {};

TEST_P(DocumentName, IsDerivedOrRefused) {
    const NameCase& c = GetParam();
    Parsed p = parse(c.args);
    if (c.file_name) {
        EXPECT_EQ(p.exit_status, -1) << p.console;
        EXPECT_STREQ(settings.txt_file_name, c.file_name);
    } else {
        EXPECT_EQ(p.exit_status, 2) << "a refused command line";
        EXPECT_EQ(p.console, std::string("Bad filename: ") + c.shown + "\n");
    }
}

// Names are put in capitals, get ".TXT" when they hold no dot, and the last one wins. An option
// that is not recognised, such as -a300, counts as a name. The limit is 15 characters with the
// extension: 11 + 4 fits, 12 + 4 does not. In {"ok", "bad.", "-?"} the bad name ends the program
// before the usage option is reached.
INSTANTIATE_TEST_SUITE_P(
    Names, DocumentName,
    testing::Values(NameCase{{"qa1xyz"}, "QA1XYZ.TXT", ""}, NameCase{{"copy1.abc"}, "COPY1.ABC", ""},
                    NameCase{{"a.b.c"}, "A.B.C", ""}, NameCase{{}, "UNTITLED.TXT", ""},
                    NameCase{{"first", "second"}, "SECOND.TXT", ""}, NameCase{{"-x"}, "-X.TXT", ""},
                    NameCase{{"-a300"}, "-A300.TXT", ""}, NameCase{{"-A"}, "-A.TXT", ""},
                    NameCase{{"abcdefghijk"}, "ABCDEFGHIJK.TXT", ""},       // 15 characters fit
                    NameCase{{"test."}, nullptr, "TEST."}, NameCase{{"ok", "bad.", "-?"}, nullptr, "BAD."},
                    NameCase{{"abcdefghijkl"}, nullptr, "ABCDEFGHIJKL"},      // 16 with ".TXT"
                    NameCase{{"abcdefgh.textfile"}, nullptr, "ABCDEFGH.TEXTFILE"},
                    NameCase{{"docs/copy"}, nullptr, "DOCS/COPY"}, NameCase{{"/tmp/x.txt"}, nullptr, "/TMP/X.TXT"},
                    NameCase{{""}, nullptr, ""}, NameCase{{"ok", ""}, nullptr, ""}),
    // The arguments run together, each capitalised, signs spelt out: "OkBadDotDashQuery".
    [](const auto& info) {
        std::string name = info.param.args.empty() ? "NoArguments" : "";
        for (const std::string& a : info.param.args) {
            std::string word;
            for (char c : a) {
                // The cast keeps a negative char from reaching isalnum, where it would be
                // undefined. GoogleTest names cannot hold signs, so these are spelt out.
                if (std::isalnum(uint8_t(c))) word += char(c);
                else word += c == '.' ? "Dot" : c == '-' ? "Dash" : c == '/' ? "Slash" : c == '?' ? "Query" : "Sign";
            }
            // An empty argument still needs a word, both for word[0] below and to tell {"ok", ""}
            // apart as "OkEmpty".
            word = word.empty() ? "Empty" : word;
            word[0] = char(std::toupper(uint8_t(word[0])));
            name += word;
        }
        return name;
    });

TEST(CommandLine, OptionsInAnyCase) {
    for (const char* beep : {"-BEEP", "-beep", "-Beep"}) {
        parse({beep});
        EXPECT_EQ(command_line.sound_card_disabled, -1) << beep;
        EXPECT_EQ(settings.alt_function_keys, 0);
    }
    // Options leave the document name alone, so with three of them and no name it is still the
    // default.
    parse({"-s", "-beep", "-a388"});
    EXPECT_EQ(settings.alt_function_keys, -1);
    EXPECT_EQ(command_line.sound_card_disabled, -1);
    EXPECT_EQ(sound_board.forced_base_port, 0x388);
    EXPECT_STREQ(settings.txt_file_name, "UNTITLED.TXT");
    // A run without options must see the defaults again, although the run before it set all three.
    parse({});
    EXPECT_EQ(command_line.sound_card_disabled, 0);
    EXPECT_EQ(sound_board.forced_base_port, 0);
}

// The three digits are read as hexadecimal: "220" becomes 220h, which is 544.
TEST(CommandLine, EveryBasePortOption) {
    const std::pair<const char*, uint16_t> ports[] = {{"-A220", 0x220}, {"-A240", 0x240}, {"-A260", 0x260},
                                                      {"-A280", 0x280}, {"-A210", 0x210}, {"-A230", 0x230},
                                                      {"-A250", 0x250}, {"-A388", 0x388}};
    for (auto [arg, port] : ports) {
        parse({arg});
        EXPECT_EQ(sound_board.forced_base_port, port) << arg;
    }
}

// Asked for, the usage text ends the program with status 0; for too many arguments, with 2.
TEST(CommandLine, UsageText) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"-?"}, {"-h"}, {"/h"}, {"/?", "valid"}, {"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "bad."}}) {
        Parsed p = parse(args);
        // Four arguments are the limit, options included. With five, the count is judged before
        // the names, so "bad." as the fifth gives the usage text and not "Bad filename".
        EXPECT_EQ(p.exit_status, args.size() > 4 ? 2 : 0);
        EXPECT_EQ(p.console, kUsage);
    }
    Parsed four = parse({"a", "b", "c", "-S"});
    EXPECT_EQ(four.exit_status, -1);
    EXPECT_STREQ(settings.txt_file_name, "C.TXT");
}

// Goes through the whole trainer instead of parse, so the start-up around the command line is
// covered too.
TEST(CommandLine, UsageAndBadNamesEndTheWholeProgramBeforeMemoryIsTaken) {
    pc::TestMachine m;
    EXPECT_EQ(run_trainer(m, {"-?"}), 0);
    EXPECT_EQ(m.console.find("XMS"), std::string::npos);
    EXPECT_EQ(m.xms().handles(), 0u);
    // Searching backwards from position 0 can match just at the start, so this requires the banner
    // to be the first output.
    EXPECT_EQ(m.console.rfind("MOR Trainer Ver 1.21\n", 0), 0u);
}
