// MORZ_BAND as read: the lists it takes and what they set; the values it refuses, each with
// the one line that names the bad part and the accepted form.
#include <gtest/gtest.h>

#include "pc/band/band_settings.h"

using pc::band::BandSettings;
using pc::band::parse_band;

// s and error are carried from one call to the next, so each parse must also replace what the one
// before it set.
TEST(BandSettings, TakesTheListsInAnyOrder) {
    std::optional<BandSettings> s;
    std::string error;
    ASSERT_TRUE(parse_band(nullptr, s, error));
    EXPECT_FALSE(s);
    ASSERT_TRUE(parse_band("", s, error));
    EXPECT_FALSE(s);

    ASSERT_TRUE(parse_band("snr=6,qsb=0.3", s, error)) << error;
    ASSERT_TRUE(s);
    EXPECT_EQ(s->snr_db, 6.0);
    EXPECT_EQ(s->qsb_hz, 0.3);
    // The list names no bw, so this is the default.
    EXPECT_EQ(s->bw_hz, 500);
    EXPECT_FALSE(s->flutter);
    EXPECT_FALSE(s->seed);
    EXPECT_TRUE(s->audible());

    // Values at the ends of their ranges, in another order than above. The seed is 2^64 - 1, which
    // a detour through double would round up to 2^64.
    ASSERT_TRUE(parse_band("seed=18446744073709551615,qrm=4,qrn=20,bw=3000,qsb=flutter,snr=-10", s, error)) << error;
    EXPECT_EQ(s->snr_db, -10.0);
    EXPECT_EQ(s->bw_hz, 3000);
    EXPECT_TRUE(s->flutter);
    // Flutter counts as fading although no width in Hz was given.
    EXPECT_TRUE(s->fading());
    EXPECT_EQ(s->qrn_per_second, 20);
    EXPECT_EQ(s->qrm_stations, 4);
    EXPECT_EQ(*s->seed, UINT64_MAX);

    ASSERT_TRUE(parse_band("snr=3,qsb=0.2,qrn=2,qrm=2", s, error)) << error;
    EXPECT_EQ(s->qrn_per_second, 2);
    EXPECT_EQ(s->qrm_stations, 2);

    // Settings that change nothing heard: the band is left out.
    for (const char* quiet : {"seed=1", "bw=250", "qrn=0,qrm=0,seed=0"}) {
        // Unlike the empty string, these lists do leave settings in s, and it is audible() that
        // tells they add nothing to the sound.
        ASSERT_TRUE(parse_band(quiet, s, error)) << quiet << ": " << error;
        EXPECT_FALSE(s->audible()) << quiet;
    }
}

TEST(BandSettings, RefusesWithTheBadPartAndTheForm) {
    // Spelled out here rather than taken from the parser, so a change of wording or range shows up
    // as a failure. The refusal test in tmux holds the same text and must change with it.
    const std::string form =
        "empty (no band), or a comma-separated list of snr=DB (-10 to 30), bw=HZ (100 to 3000), qsb=HZ (0.05 to 1) "
        "or qsb=flutter, qrn=N (0 to 20), qrm=N (0 to 4), seed=N, each at most once";
    // Starts with a blank because it follows the quoted item.
    const std::string snr = " is not snr=DB from -10 to 30 (dB)";
    struct Case {
        const char* value;
        std::string error;
    };
    // Numbers must be plain decimals: 1e1 would be 10 and 0x200 would be 512, both in range, yet
    // they are refused. The escape character comes back as the text \x1B, so printing the message
    // cannot clear the terminal. An unknown name, a name in capitals, a missing equals sign and an
    // empty item all get the full form, while a known name with a bad value gets only its own
    // range. A repeated name is refused even if its value is good, and both kinds of qsb count as
    // one name.
    const Case cases[] = {
        {"snr=40", "\"snr=40\"" + snr},
        {"snr=-10.5", "\"snr=-10.5\"" + snr},
        {"snr=6dB", "\"snr=6dB\"" + snr},
        {"snr=", "\"snr=\"" + snr},
        {"snr=1e1", "\"snr=1e1\"" + snr},
        {"snr= 6", "\"snr= 6\"" + snr},
        {"snr=\x1b[2J", "\"snr=\\x1B[2J\"" + snr},
        {"bw=99", "\"bw=99\" is not bw=HZ from 100 to 3000 (Hz)"},
        {"bw=0x200", "\"bw=0x200\" is not bw=HZ from 100 to 3000 (Hz)"},
        {"qsb=0", "\"qsb=0\" is not qsb=HZ from 0.05 to 1 (Hz) or qsb=flutter"},
        {"qsb=1.5", "\"qsb=1.5\" is not qsb=HZ from 0.05 to 1 (Hz) or qsb=flutter"},
        {"qsb=Flutter", "\"qsb=Flutter\" is not qsb=HZ from 0.05 to 1 (Hz) or qsb=flutter"},
        {"qrn=21", "\"qrn=21\" is not qrn=N from 0 to 20 (crashes a second)"},
        {"qrm=5", "\"qrm=5\" is not qrm=N, a whole number from 0 to 4 (stations)"},
        {"qrm=1.5", "\"qrm=1.5\" is not qrm=N, a whole number from 0 to 4 (stations)"},
        {"seed=-1", "\"seed=-1\" is not seed=N, a whole number from 0 to 18446744073709551615"},
        {"seed=18446744073709551616",
         "\"seed=18446744073709551616\" is not seed=N, a whole number from 0 to 18446744073709551615"},
        {"snr=6,noise=3", "\"noise=3\" is not one of: " + form},
        {"SNR=6", "\"SNR=6\" is not one of: " + form},
        {"snr", "\"snr\" is not one of: " + form},
        {"snr=6,", "an empty item is not one of: " + form},
        {",snr=6", "an empty item is not one of: " + form},
        {"snr=6,qsb=0.3,snr=7", "\"snr=7\" gives snr a second time; each at most once"},
        {"qsb=0.2,qsb=flutter", "\"qsb=flutter\" gives qsb a second time; each at most once"},
    };
    for (const Case& c : cases) {
        std::optional<BandSettings> s;
        std::string error;
        EXPECT_FALSE(parse_band(c.value, s, error)) << c.value;
        // Nothing is handed over from a refused list, even where a good item such as snr=6 came
        // before the bad one.
        EXPECT_FALSE(s) << c.value;
        EXPECT_EQ(error, c.error) << c.value;
    }
}
