/*
 * Builds the text for --help as one string: the usage line, a fixed block on the command line, a
 * table of environment variables, then a fixed block on files and exit statuses. The table is made
 * from env_variables(), so a variable added there shows up here without an edit, while the two
 * fixed blocks are kept by hand. Nothing is printed here; the caller gets the string.
 */
#include "pc/host/morz_help.h"

#include "pc/host/environment.h"
#include "pc/terminal/wrap_text.h"

namespace pc {

namespace {

constexpr char kCommandLine[] =
    "A Morse code receiving trainer: timed copy tests of random groups or call\n"
    "signs, text files sent as Morse, and a drill of single words at high speed.\n"
    "It runs full screen in a terminal of at least 80 x 25 characters, or in a\n"
    "window of its own (MORZ_SCREEN=window).\n"
    "\n"
    "  FILE       the copy document in the current directory (default UNTITLED.TXT);\n"
    "             .TXT is added to a name without a dot; at most 15 characters\n"
    "  -BEEP      the PC speaker's tone only: no sound board is looked for\n"
    "  -S         the function keys act only with Alt held (a guard against slips)\n"
    "  -Axxx      the sound board at base address xxx, taken without a search:\n"
    "             220, 240, 260, 280, 210, 230, 250 or 388\n"
    "  -?         the trainer's own short usage text (also -H, /?, /H)\n"
    "  --desktop  as the desktop menu starts it: in a window of its own, with the\n"
    "             files in the directory morz of your documents directory\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "Options are matched in any case; at most four arguments.\n";

// The first two rows carry on the environment table that morz_help() has just written, so no
// heading or blank line comes before them. Their text is aligned by hand at column 19 and has to
// move with kNameColumn.
constexpr char kFiles[] =
    "  BLASTER          the sound board's address item, as under DOS: A220 and so on\n"
    "  NO_COLOR         set and not empty: the terminal's own colours\n"
    "\n"
    "Files, in the current directory (their names in any case):\n"
    "  UNTITLED.TXT     the copy document (or FILE): loaded at the start, written by\n"
    "                   every save\n"
    "  MORZ.INI         the key alias and AutoSpace, written when set in the menu\n"
    "  rufzfile.dta     call signs for the Rufz(Real) test, one a line; only read\n"
    "\n"
    "Exit status: 0 when ended from the menu, 2 for a refused command line or\n"
    "environment value, 1 when the terminal cannot show the screen.\n"
    "The manual: man morz\n";

constexpr size_t kNameColumn = 19;  // where the values of the environment's lines start
constexpr int kWidth = 79;

}  // namespace

std::string morz_help() {
    std::string help = std::string(kMorzUsageLine) + "\n" + kCommandLine;
    help += "\nEnvironment (unset: the first value listed; other values are refused):\n";
    for (const EnvVariable& v : env_variables()) {
        std::string name = std::string("  ") + v.name;
        // Pads the name to the column: two blanks and MORZ_SCREEN make 13 characters, so 6 blanks
        // follow. resize() also cuts, so a name of more than 17 characters would lose its end.
        name.resize(kNameColumn, ' ');
        // The text gets 79 - 19 = 60 columns.
        auto lines = wrap_text(std::string(v.meaning) + ": " + v.accepted, kWidth - int(kNameColumn));
        for (size_t i = 0; i < lines.size(); ++i) help += (i == 0 ? name : std::string(kNameColumn, ' ')) + lines[i] + "\n";
    }
    return help + kFiles;
}

}  // namespace pc
