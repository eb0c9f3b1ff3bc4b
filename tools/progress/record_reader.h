// Building the training record from what the command line names: documents, and directories
// whose *.TXT files (any case) are documents. Files that are not copy documents are skipped
// with one line on the error stream each.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "tools/progress/training_record.h"

namespace progress {

// With no paths, the current directory. Returns how many files were skipped.
int read_training_record(const std::vector<std::string>& paths, const Selection& selection, TrainingRecord& record,
                         std::FILE* errors);

}  // namespace progress
