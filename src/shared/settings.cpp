#include "src/shared/settings.h"

#include <cctype>
#include <cstring>

#include "pc/pc.h"
#include "src/screen/screen.h"

TrainerSettings settings;
KeyAliases aliases;

namespace {
constexpr const char* kSettingsFile = "MORZ.INI";
constexpr const char* kDefaultAlias = "?/,.=*";

struct SettingsBuffers {
    char text_out_file[17] = "                ";
    char key_alias[7] = "      ";
    bool unsaved_told = false;  // a settings file that could not be written was reported
};
SettingsBuffers buffers;

int skip_blanks(pc::File* f) {
    int c = pc::file_getc(f);
    while (c >= 0 && std::isspace(c)) c = pc::file_getc(f);
    return c;
}
}  // namespace

void settings_reset() {
    buffers = SettingsBuffers{};
    settings = TrainerSettings{};
    settings.text_out_file = buffers.text_out_file;
    settings.key_alias = buffers.key_alias;
    aliases = KeyAliases{};
}

void read_settings_file() {
    pc::File* f = pc::file_open_own(kSettingsFile, "r");
    if (!f) {
        std::strcpy(settings.key_alias, kDefaultAlias);
        settings.auto_space = -1;
        return;
    }
    // The first white-space-delimited token is the alias string; a file without one (empty)
    // gives the default rather than leaving the six blanks as aliases.
    char token[7];
    int len = 0;
    bool too_long = false;
    int c = skip_blanks(f);
    for (; c >= 0 && !std::isspace(c); c = pc::file_getc(f)) {
        if (len < 6) {
            token[len++] = char(c);
        } else {
            too_long = true;
        }
    }
    token[len] = 0;
    if (len == 0 || too_long) {
        std::strcpy(settings.key_alias, kDefaultAlias);
    } else {
        std::strcpy(settings.key_alias, token);
    }
    // Then a decimal integer, or nothing: AutoSpace keeps its value.
    c = skip_blanks(f);
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = pc::file_getc(f);
    }
    if (c >= '0' && c <= '9') {
        long v = 0;
        for (; c >= '0' && c <= '9'; c = pc::file_getc(f)) v = (v * 10 + (c - '0')) & 0xFFFFFFFF;
        settings.auto_space = int16_t(negative ? -v : v);
    }
    pc::file_close(f);
}

void apply_key_alias() {
    if (std::strlen(settings.key_alias) != 6) std::strcpy(settings.key_alias, kDefaultAlias);
    const auto* a = reinterpret_cast<const signed char*>(settings.key_alias);
    aliases.alias_question = a[0];
    aliases.alias_slash = a[1];
    aliases.alias_comma = a[2];
    aliases.alias_period = a[3];
    aliases.alias_equals = a[4];
    aliases.alias_star = a[5];
}

// Written as the document is, through a scratch file: a failed write leaves the old file. The
// values stay in effect for the running program; the first time they cannot be kept the status
// line says so.
void write_settings_file() {
    pc::File* f = pc::file_open_replacement(kSettingsFile);
    bool ok = f != nullptr;
    if (f && pc::file_printf(f, "%s\n%d\n", settings.key_alias, settings.auto_space) < 0) ok = false;
    if (f && pc::file_close(f) != 0) ok = false;
    if (ok || buffers.unsaved_told) return;
    buffers.unsaved_told = true;
    screen_put_text(int16_t(screen.screen_rows - 1), 58, "MORZ.INI not saved!", ATTR_NORMAL);
}
