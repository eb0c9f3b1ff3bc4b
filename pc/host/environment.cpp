/*
 * Pairs each variable with the function that judges its value, and ends the process at the first
 * refusal. check_environment walks the table in order and env_refusal turns an entry and its value
 * into a message, where an empty string means there is nothing to report. Parsed settings are not
 * kept here.
 */
#include "pc/host/environment.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "pc/audio/audio_output.h"
#include "pc/band/band_settings.h"
#include "pc/devices/sound_card.h"
#include "pc/host/front_end.h"
#include "pc/host/host_printer.h"
#include "pc/visible_text.h"
#include "pc/machine.h"

namespace pc {

namespace {

bool sound_board_accepted(const char* value) {
    SoundCardConfig config;
    return sound_card_from_env(value, config);
}

// The error text doubles as the verdict, so parse_band must give one with each refusal or the
// value would pass.
std::string band_refused_part(const char* value) {
    std::optional<band::BandSettings> settings;
    std::string error;
    return band::parse_band(value, settings, error) ? "" : error;
}

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// EnvVariable.
const EnvVariable kVariables[] = {
    {"MORZ_SCREEN", "terminal, window", "the terminal, or a window of its own",
     [](const char* v) { return screen_kind_from_env(v) != ScreenKind::unknown; }},
    {"MORZ_ROWS", "25, 43, 50", "the window's rows", [](const char* v) { return window_rows_from_env(v) != 0; }},
    {"MORZ_AUDIO", "auto, none, wav:PATH", "where the sound goes", audio::audio_setting_valid},
    {"MORZ_SOUNDBOARD", "sb16, sbpro, sb (each may end in :210, :220, :230, :240, :250, :260 or :280), adlib, none",
     "the emulated sound board", sound_board_accepted},
    {"MORZ_XMS", "on, off, refuse", "the XMS driver and the document's size",
     [](const char* v) { return xms_mode_from_env(v).has_value(); }},
    {"MORZ_PRINTER", "lp, file:PATH, none", "where printing goes", printer_setting_valid},
    {"MORZ_BAND", band::kBandForm, "band conditions heard with the tone",
     [](const char* v) { return band_refused_part(v).empty(); }, band_refused_part},
};

}  // namespace

std::span<const EnvVariable> env_variables() { return kVariables; }

std::string env_refusal(const EnvVariable& v, const char* value) {
    // The null test comes first because accepts must not be given null.
    if (value == nullptr || v.accepts(value)) return "";
    // MORZ_ROWS set to 30 gives: MORZ_ROWS="30" is not one of: 25, 43, 50.
    std::string shown = std::string(v.name) + "=\"" + visible_text(value) + "\"";
    if (v.refused_part) return shown + ": " + v.refused_part(value);
    return shown + " is not one of: " + v.accepted;
}

void check_environment() {
    for (const EnvVariable& v : kVariables) {
        std::string line = env_refusal(v, std::getenv(v.name));
        if (line.empty()) continue;
        // Flushed first so that output already buffered appears before the refusal.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
        std::exit(2);
    }
}

}  // namespace pc
