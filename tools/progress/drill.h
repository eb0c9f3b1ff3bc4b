// A drill of the trainee's weak characters: five-character groups for the trainer's Text Out,
// about three minutes of Morse at his latest speed, each character drawn with a weight from
// its error record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/progress/training_record.h"

namespace progress {

constexpr int DRILL_MINUTES = 3;
constexpr double DRILL_SCORE_FLOOR = 5;

struct DrillWeight {
    uint8_t ch;
    double score;   // 0 to 100: the character's error score
    double weight;  // max(score, floor) squared
};

// The characters sent in the record that Morse has, with their weights. A character's score
// is 100 × (wrong + missed + 1) / (sent + 1): a rarely sent one counts as weak until shown.
std::vector<DrillWeight> drill_weights(const TrainingRecord& record);

// Groups, six to a line, CR LF line ends, until the text holds DRILL_MINUTES of Morse at the
// speed (each character its units and a character gap, each group a word gap more, with the
// trainer's default gaps). Empty when there are no weights.
std::string drill_text(const std::vector<DrillWeight>& weights, int speed, uint64_t seed);

}  // namespace progress
