// The call-sign list tool: every call sign is a prefix of the table, a digit, one to three
// letters and now and then a portable suffix; the countries come as often as their weights
// say; a seed gives the same list each time; and the file it writes loads as the trainer's
// call-sign bank.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "src/shared/callsign_bank.h"
#include "tests/support/tmux_session.h"
#include "tests/support/trainer_run.h"
#include "tools/callsigns/callsign_list.h"

namespace {

struct Parsed {
    std::string country;  // empty when the call sign has no form of the table
    bool portable = false;
};

// Which country's form the call sign has: its prefix, the digit the country gives (none after
// a prefix such as HB9), a suffix of the lengths the country gives, an optional portable part.
Parsed parse(const std::string& call) {
    std::string base = call, tail;
    if (size_t slash = call.find('/'); slash != std::string::npos) {
        base = call.substr(0, slash);
        tail = call.substr(slash);
    }
    static const std::set<std::string> kTails = {"/P", "/M", "/QRP", "/MM", "/A", "/0", "/1", "/2", "/3",
                                                 "/4", "/5", "/6", "/7", "/8", "/9"};
    if (!tail.empty() && !kTails.count(tail)) return {};
    for (const callsigns::Country& c : callsigns::countries()) {
        std::istringstream in(c.prefixes);
        for (std::string p; in >> p;) {
            if (base.rfind(p, 0) != 0) continue;
            std::string rest = base.substr(p.size());
            std::string digits = c.digits;
            if (!digits.empty()) {
                if (rest.empty() || digits.find(rest[0]) == std::string::npos) continue;
                rest = rest.substr(1);
            }
            bool letters = !rest.empty();
            for (char ch : rest) letters = letters && ch >= 'A' && ch <= 'Z';
            if (letters && std::string(c.suffixes).find(char('0' + rest.size())) != std::string::npos)
                return {c.name, !tail.empty()};
        }
    }
    return {};
}

}  // namespace

TEST(CallsignList, EveryCallHasAFormOfTheTableAndTheCountriesComeByWeight) {
    const uint32_t n = 20000;
    auto calls = callsigns::make_list(n, 42);
    ASSERT_EQ(calls.size(), n);
    std::map<std::string, int> seen;
    int portable = 0;
    for (const std::string& call : calls) {
        Parsed p = parse(call);
        ASSERT_FALSE(p.country.empty()) << call;
        ++seen[p.country];
        portable += p.portable;
    }
    int total_weight = 0;
    for (const auto& c : callsigns::countries()) total_weight += c.weight;
    for (const auto& c : callsigns::countries()) {
        double expected = double(n) * c.weight / total_weight;
        // Some prefixes are shared (RA in both parts of Russia): a call counts for the first.
        EXPECT_GT(seen[c.name], 0) << c.name;
        if (std::string(c.name).find("Russia") == std::string::npos) {
            EXPECT_NEAR(seen[c.name], expected, 5 * std::sqrt(expected) + 1) << c.name;
        }
    }
    EXPECT_GT(portable, int(n) / 50);   // about 4 in 100
    EXPECT_LT(portable, int(n) / 15);
}

TEST(CallsignList, TheTableHoldsOnlyWellFormedPrefixes) {
    std::set<std::string> names;
    std::map<std::string, std::string> owner;
    for (const auto& c : callsigns::countries()) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_GT(c.weight, 0) << c.name;
        std::istringstream in(c.prefixes);
        int count = 0;
        for (std::string p; in >> p; ++count) {
            EXPECT_TRUE(p.size() >= 1 && p.size() <= 3) << c.name << " " << p;
            for (char ch : p) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(ch)) || std::isdigit(static_cast<unsigned char>(ch))) << p;
            // A prefix names one country (the two parts of Russia share theirs).
            auto [at, fresh] = owner.emplace(p, c.name);
            if (!fresh) {
                EXPECT_NE(at->second.find("Russia"), std::string::npos) << p << " " << at->second << " " << c.name;
            }
        }
        EXPECT_GT(count, 0) << c.name;
        for (char s : std::string(c.suffixes)) EXPECT_TRUE(s >= '1' && s <= '3') << c.name;
        // Only a prefix such as HB9 carries its digit; every other country gives digits.
        EXPECT_EQ(std::string(c.digits).empty(), std::string(c.prefixes) == "HB9") << c.name;
    }
}

TEST(CallsignList, TheSeedGivesTheSameListEachTime) {
    EXPECT_EQ(callsigns::make_list(500, 7), callsigns::make_list(500, 7));
    EXPECT_NE(callsigns::make_list(500, 7), callsigns::make_list(500, 8));
    auto longer = callsigns::make_list(800, 7);
    EXPECT_EQ(std::vector<std::string>(longer.begin(), longer.begin() + 500), callsigns::make_list(500, 7));
}

TEST(CallsignList, TheFileLoadsAsTheCallsignBank) {
    auto calls = callsigns::make_list(3000, 3);
    pc::TestMachine m;
    m.write_file("rufzfile.dta", callsigns::file_text(calls));
    ASSERT_EQ(run_trainer(m, {}), 0);
    EXPECT_NE(m.console.find("\n3000 Callsign read\nReal Rufz mode enabled\n"), std::string::npos) << m.console;
    std::string bank;
    for (int32_t i = 0; i < callsign_bank.bank_size; ++i) bank.push_back(char(bank_byte(i)));
    std::string want;
    for (const auto& c : calls) want += c + "\n";
    EXPECT_EQ(bank, want);
}

TEST(CallsignList, TheToolWritesTheListOrRefusesItsArguments) {
    if (access(MORZ_CALLSIGNS_BINARY, X_OK) != 0) GTEST_SKIP() << "skipped: not built";
    std::string dir = "/tmp/morz-calls-" + std::to_string(getpid());
    std::system(("mkdir -p " + dir).c_str());
    auto status = [&](const std::string& args) {
        int rc = std::system((std::string(MORZ_CALLSIGNS_BINARY) + " " + args + " >" + dir + "/out 2>" + dir + "/err").c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    EXPECT_EQ(status("-n 25 -s 9"), 0);
    EXPECT_EQ(file_text(dir + "/out"), callsigns::file_text(callsigns::make_list(25, 9)));
    EXPECT_EQ(status("-s 9 -o " + dir + "/rufzfile.dta -n 25"), 0);
    EXPECT_EQ(file_text(dir + "/rufzfile.dta"), callsigns::file_text(callsigns::make_list(25, 9)));
    EXPECT_EQ(status(""), 0);
    EXPECT_EQ(text_lines(file_text(dir + "/out")).size(), 5000u);
    struct Bad {
        const char* args;
        int status;
    } bad[] = {{"-n 0", 2}, {"-n 20001", 2}, {"-n x", 2}, {"-n", 2}, {"-s -1", 2}, {"extra", 2}, {"-o", 2},
               {"-o /nonexistent-dir/rufzfile.dta", 1}};
    for (const Bad& b : bad) {
        EXPECT_EQ(status(b.args), b.status) << b.args;
        EXPECT_FALSE(file_text(dir + "/err").empty()) << b.args;
    }
    // --version answers; the usage fits 79 columns.
    EXPECT_EQ(status("--version"), 0);
    EXPECT_EQ(file_text(dir + "/out"), std::string("morz-callsigns (morz ") + MORZ_VERSION + ")\n");
    EXPECT_EQ(status("--help"), 0);
    for (const std::string& line : text_lines(file_text(dir + "/out"))) EXPECT_LE(line.size(), 79u) << line;
    std::system(("rm -rf " + dir).c_str());
}
