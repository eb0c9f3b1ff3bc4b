// The record as comma-separated values (RFC 4180: CR LF line ends, fields with a comma, a
// quote or a line end in quotes): one row per test, or one row per character sent.
#pragma once
#include <string>

#include "tools/progress/summary.h"
#include "tools/progress/training_record.h"

namespace progress {

// document,line,date,kind,speed,errors,total,lag,checked,copied_to
std::string tests_csv(const TrainingRecord& record);
// char,sent,wrong,missed,confused_with
std::string chars_csv(const Summary& summary);

}  // namespace progress
