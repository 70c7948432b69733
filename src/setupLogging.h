#pragma once

#include <cstdint>
#include <string>

/// Sets up the program's log once, before its first line: records of info and above, each
/// line "dd.mm.yyyy HH:MM:SS.ffffff [n] [x.xxxMB] [channel] [severity]: text", written to
/// logFileBase + "_00000.log" and on, rotated at 1 MiB, at most 10 MiB of rotated files kept
/// in logFolder (the oldest go first).
void setupLogging(const std::string& logFileBase, const std::string& logFolder);

/// The process's working set in MiB with three decimals ("104.281").
std::string memoryUsageText();
/// As memoryUsageText, for a given number of bytes.
std::string memoryUsageText(std::uint64_t workingSetBytes);
