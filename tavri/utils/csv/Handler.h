#pragma once

#include <string>

namespace tavri::utils::csv {

/// Receives the cells and lines of delimiter-separated text; decides what a cell means.
class Handler {
public:
  virtual ~Handler() = default;
  virtual void cell(const std::string& text) {}
  virtual void endOfLine(const std::string& line) {}
};

}  // namespace tavri::utils::csv
