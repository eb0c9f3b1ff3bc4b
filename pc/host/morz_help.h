// What `morz --help` prints: the command line as a Linux user writes it, the environment with
// the accepted values (from the table of environment.h), the files, the exit statuses and the
// manual. At most 79 columns.
#pragma once
#include <string>

namespace pc {

inline constexpr char kMorzUsageLine[] = "Usage: morz [FILE] [-BEEP] [-S] [-Axxx]";

std::string morz_help();

}  // namespace pc
