/*
 * Turns the error counts of a training record into a practice text. drill_weights makes one weight
 * per usable character, and drill_text draws from those weights until the Morse time is filled;
 * the same weights, speed and seed repeat the same draws.
 */
#include "tools/progress/drill.h"

#include <random>

#include "src/morse/morse_table.h"
#include "src/shared/settings.h"

namespace progress {

std::vector<DrillWeight> drill_weights(const TrainingRecord& record) {
    morse_table_build();
    std::vector<DrillWeight> weights;
    for (int c = 0; c < 256; ++c) {
        const CharCounts& n = record.chars[size_t(c)];
        if (n.sent == 0 || morse_units(uint8_t(c)) <= 0) continue;
        // With 9 sent, 1 wrong and 0 missed the score is 100 × 2 / 10 = 20 and the weight 400.
        // Scores below 5 weigh 25, so well-known characters still turn up.
        double score = 100.0 * (n.wrong + n.missed + 1) / (n.sent + 1);
        double floor = score < DRILL_SCORE_FLOOR ? DRILL_SCORE_FLOOR : score;
        weights.push_back(DrillWeight{uint8_t(c), score, floor * floor});
    }
    return weights;
}

std::string drill_text(const std::vector<DrillWeight>& weights, int speed, uint64_t seed) {
    if (weights.empty() || speed <= 0) return "";
    morse_table_build();
    const TrainerSettings defaults;
    std::vector<double> w;
    for (const DrillWeight& d : weights) w.push_back(d.weight);
    std::mt19937_64 random(seed);
    std::discrete_distribution<size_t> draw(w.begin(), w.end());

    // One minute at s characters per minute is 10 s dot units (PARIS).
    const long budget = 10L * speed * DRILL_MINUTES;
    long total = 0;
    std::string out;
    int groups_on_line = 0;
    // At speed 60 the budget is 1800 units. It is tested between groups only, so the last group is
    // always complete.
    while (total < budget) {
        if (groups_on_line > 0) out += ' ';
        for (int i = 0; i < 5; ++i) {
            uint8_t c = weights[draw(random)].ch;
            out += char(c);
            total += morse_units(c) + defaults.char_space;
        }
        total += defaults.word_space - defaults.char_space;
        if (++groups_on_line == 6) {
            out += "\r\n";
            groups_on_line = 0;
        }
    }
    if (groups_on_line > 0) out += "\r\n";
    return out;
}

}  // namespace progress
