#pragma once

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace tavri::test {

/// Runs Debian's python3 (with its numpy, scipy and sklearn) on a program whose input is the
/// rows of numbers written to a file named by sys.argv[1]; the numbers the program printed,
/// separated by blanks. Throws std::runtime_error with the output when the program fails.
inline std::vector<double> pythonNumbers(const TempDir& dir, const std::string& program,
                                         const std::vector<std::vector<double>>& rows) {
  const std::string script = dir.file("reference.py");
  const std::string data = dir.file("reference.txt");
  std::ofstream(script) << program;
  {
    std::ofstream out(data);
    out.imbue(std::locale::classic());
    out << std::setprecision(17);
    for (const auto& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) out << (i == 0 ? "" : " ") << row[i];
      out << "\n";
    }
  }
  FILE* pipe = ::popen(("/usr/bin/python3 '" + script + "' '" + data + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("python3 could not be started");
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
  if (::pclose(pipe) != 0) throw std::runtime_error("python3 failed: " + output);
  std::istringstream in(output);
  in.imbue(std::locale::classic());
  std::vector<double> numbers;
  for (double value = 0; in >> value;) numbers.push_back(value);
  return numbers;
}

}  // namespace tavri::test
