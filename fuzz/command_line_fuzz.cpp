// libFuzzer target for the command line: up to six arguments (the input split at NUL bytes),
// first as the long options see them, then as the trainer parses them. The long options answer
// only a line with a word beginning with "--": the help, the version, or one refusal line that
// shows no control byte, status 2. The trainer ends with the usage (status 0 asked for, 2 for
// more than four arguments) or "Bad filename: NAME" (status 2) for the first bad name, else
// keeps a document name of 1 to 15 characters without a directory part or a final dot, the last
// name given in upper case; the start-up lines as the terminal shows them hold no control byte.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "pc/host/long_options.h"
#include "pc/visible_text.h"
#include "src/shared/settings.h"
#include "src/sound/sound_board.h"
#include "src/startup/banner.h"
#include "src/startup/command_line.h"
#include "src/startup/program_state.h"

namespace {

bool printable_line(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool is_option(const std::string& upper) {
    static const char* const kOptions[] = {"-BEEP", "-H",    "/H",    "/?",    "-?",    "-S",   "-A220",
                                           "-A240", "-A260", "-A280", "-A210", "-A230", "-A250", "-A388"};
    for (const char* o : kOptions)
        if (upper == o) return true;
    return false;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

bool good_name(const std::string& name) {
    size_t full = name.size() + (name.find('.') == std::string::npos ? 4 : 0);
    return !name.empty() && name.back() != '.' && name.find('/') == std::string::npos && full <= 15;
}

void check_long_options(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"morz"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    const pc::ProgramTexts texts{"TITLE", "Usage: morz", "HELP\n"};
    pc::LongOptionAnswer a = pc::long_option_answer(int(argv.size()), argv.data(), texts);
    const std::string* first = nullptr;
    for (const std::string& s : args)
        if (!first && s.rfind("--", 0) == 0) first = &s;
    if (first == nullptr) return fuzz::check(a.status == -1 && a.out.empty() && a.err.empty(), "no -- word: no answer");
    if (*first == "--help") return fuzz::check(a.status == 0 && a.out == "HELP\n" && a.err.empty(), "--help");
    if (*first == "--version")
        return fuzz::check(a.status == 0 && a.out.rfind("TITLE (morz ", 0) == 0 && a.err.empty(), "--version");
    fuzz::check(a.status == 2 && a.out.empty(), "an unknown option: status 2, nothing on standard output");
    std::string line = a.err.substr(0, a.err.find('\n'));
    fuzz::check(printable_line(line), "the refusal line shows no control byte");
    fuzz::check(line.find(pc::visible_text(*first)) != std::string::npos, "the refusal names the word");
    fuzz::check(a.err.substr(line.size()) == "\nUsage: morz\nTry '" + std::string(program_invocation_short_name) +
                    " --help' for more information.\n",
                "the usage and the help's name follow");
}

void check_trainer(pc::TestMachine& m, const std::vector<std::string>& args) {
    program_state_reset();
    m.console.clear();
    std::vector<std::string> owned = args;
    std::vector<char*> argv{const_cast<char*>("MORZ")};
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = -1;
    try {
        parse_command_line(int(args.size() + 1), argv.data());
    } catch (const pc::ProgramExit& e) {
        status = e.status;
    }
    // What the rules give.
    bool help = false, beep = false, alt = false;
    const std::string* last_name = nullptr;
    std::string bad;
    bool refused = false;
    std::vector<std::string> uppers;
    for (const std::string& a : args) uppers.push_back(upper(a));
    for (const std::string& u : uppers) {
        if (refused) break;
        if (u == "-H" || u == "/H" || u == "/?" || u == "-?") help = true;
        else if (u == "-BEEP") beep = true;
        else if (u == "-S") alt = true;
        else if (!is_option(u)) {
            if (!good_name(u)) {
                refused = true;
                bad = u;
            }
            last_name = &u;
        }
    }
    if (args.size() > 4) {
        fuzz::check(status == 2 && m.console == kUsageText, "more than four arguments: the usage, status 2");
    } else if (refused) {
        fuzz::check(status == 2 && m.console == "Bad filename: " + bad + "\n", "the first bad name, status 2");
    } else if (help) {
        fuzz::check(status == 0 && m.console == kUsageText, "asked for: the usage, status 0");
    } else {
        fuzz::check(status == -1 && m.console.empty(), "a line taken starts the program quietly");
        std::string want = last_name ? *last_name : "UNTITLED";
        if (want.find('.') == std::string::npos) want += ".TXT";
        fuzz::check(want == settings.txt_file_name, "the document is the last name, upper-cased");
        fuzz::check(command_line.sound_card_disabled == (beep ? -1 : 0), "-BEEP as given");
        fuzz::check(settings.alt_function_keys == (alt ? -1 : 0), "-S as given");
    }
    for (unsigned char c : pc::visible_lines(m.console))
        fuzz::check(c >= 0x20 || c == '\n' || c == '\t', "the start-up lines shown hold no control byte");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512) return 0;
    pc::TestMachine& m = fuzz::machine();
    std::vector<std::string> args;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at <= text.size() && args.size() < 6;) {
        size_t end = text.find('\0', at);
        if (end == std::string::npos) end = text.size();
        args.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (size == 0) args.clear();
    check_long_options(args);
    check_trainer(m, args);
    return 0;
}
