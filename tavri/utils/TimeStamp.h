#pragma once

#include <string>

namespace tavri::utils {

/// The current local time as "%y-%m-%d %H:%M:%S" (two-digit year): the "Date" of new objects.
std::string getTimeStamp();

}  // namespace tavri::utils
