/*
 * Translates test kinds to names and back through one table indexed by enum value, so the table
 * must keep TestKind's order.
 */
#include "tools/progress/training_record.h"

namespace progress {

namespace {
constexpr const char* kKindNames[KIND_COUNT] = {"letter", "number", "mix", "rufz", "rufz-real", "text"};
}

const char* kind_name(TestKind kind) { return kKindNames[int(kind)]; }

bool kind_from_name(const std::string& name, TestKind& kind) {
    for (int i = 0; i < KIND_COUNT; ++i)
        if (name == kKindNames[i]) {
            kind = TestKind(i);
            return true;
        }
    // Without an exact match, kind stays unchanged.
    return false;
}

}  // namespace progress
