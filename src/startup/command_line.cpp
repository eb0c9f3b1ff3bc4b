/*
 * Turns the arguments into values in settings, sound_board and command_line, or ends the program
 * on a refused line or a request for help. Each argument is tried as a switch, then as a port
 * option, and is otherwise taken as the document's name. It has to run before sound_board_detect,
 * which reads the forced port.
 */
#include "src/startup/command_line.h"

#include <cstring>

#include "pc/pc.h"
#include "src/shared/settings.h"
#include "src/sound/sound_board.h"
#include "src/startup/banner.h"

CommandLine command_line;

namespace {

struct PortOption {
    const char* text;
    uint16_t port;
};
// The text is compared whole, so just these addresses can be forced.
constexpr PortOption kPortOptions[] = {
    {"-A220", 0x220}, {"-A240", 0x240}, {"-A260", 0x260}, {"-A280", 0x280},
    {"-A210", 0x210}, {"-A230", 0x230}, {"-A250", 0x250}, {"-A388", 0x388},
};

// A refused command line ends with status 2, as Linux commands do.
constexpr int kRefused = 2;

[[noreturn]] void bad_filename(const char* name) {
    pc::con_printf("Bad filename: %s\n", name);
    pc::dos_exit(kRefused);
}

// Takes a document name: ".TXT" is added when it has no extension. An empty name, one that will
// not fit the 15 characters, or one with a directory part is refused like a name ending in ".".
void take_file_name(const char* arg) {
    size_t len = std::strlen(arg);
    bool has_dot = std::strchr(arg, '.') != nullptr;
    // The length test comes first because arg[len - 1] would read before an empty string.
    if (len == 0 || arg[len - 1] == '.') bad_filename(arg);
    if (std::strchr(arg, '/') != nullptr) bad_filename(arg);
    // Counts the four characters of ".TXT" in advance: an 11-character name without a dot just
    // fits the 15, a 12-character one is refused.
    size_t full = has_dot ? len : len + 4;
    if (full > sizeof settings.txt_file_name - 1) bad_filename(arg);
    std::strcpy(settings.txt_file_name, arg);
    if (!has_dot) std::strcat(settings.txt_file_name, ".TXT");
}
}  // namespace

void print_usage(int status) {
    pc::con_printf("%s", kUsageText);
    pc::dos_exit(status);
}

void parse_command_line(int argc, char** argv) {
    if (argc - 1 > 4) print_usage(kRefused);
    bool beep = false, alt_keys = false, help = false, named = false;
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        // The switches are compared in upper case, and the name is stored that way too: "qa1xyz"
        // becomes "QA1XYZ.TXT".
        for (char* p = arg; *p; ++p) {
            if (*p >= 'a' && *p <= 'z') *p = char(*p - 32);
        }
        if (std::strcmp(arg, "-BEEP") == 0) {
            beep = true;
        } else if (!std::strcmp(arg, "-H") || !std::strcmp(arg, "/H") || !std::strcmp(arg, "/?") ||
                   !std::strcmp(arg, "-?")) {
            help = true;
        } else if (std::strcmp(arg, "-S") == 0) {
            alt_keys = true;
        } else {
            const PortOption* port = nullptr;
            for (const auto& p : kPortOptions) {
                if (std::strcmp(arg, p.text) == 0) port = &p;
            }
            if (port) {
                // A later port option replaces an earlier one, as a later name does.
                sound_board.forced_base_port = port->port;
            } else {
                take_file_name(arg);
                named = true;
            }
        }
    }
    // Tested after the loop, so help works in any position, but a bad filename anywhere on the
    // line ends the program first.
    if (help) print_usage(0);
    command_line.sound_card_disabled = beep ? -1 : 0;
    settings.alt_function_keys = alt_keys ? -1 : 0;
    if (!named) std::strcpy(settings.txt_file_name, "UNTITLED.TXT");
}
