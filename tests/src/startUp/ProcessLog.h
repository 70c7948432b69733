#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavri::test {

/// Where the program logs under the test's XDG folders: the application's data folder.
inline std::filesystem::path processLogFolder() {
  return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Tavri" / "Tavri Lab 2017r";
}

/// The messages of a process's first log file, without time stamp, line, memory, channel and severity.
inline std::vector<std::string> processLogMessages(long processId) {
  std::ifstream in(processLogFolder() / ("TAVRI_Lab_" + std::to_string(processId) + "_00000.log"));
  std::vector<std::string> messages;
  for (std::string line; std::getline(in, line);) {
    const auto colon = line.find("]: ");
    messages.push_back(colon == std::string::npos ? line : line.substr(colon + 3));
  }
  return messages;
}

/// Where the line first comes; the number of lines when it never does.
inline std::ptrdiff_t processLogIndex(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

}  // namespace tavri::test
