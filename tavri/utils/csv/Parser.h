#pragma once

#include <istream>

#include "tavri/utils/csv/Handler.h"

namespace tavri::utils::csv {

/// Splits a text into lines and cells. No quoting and no trimming: a delimiter inside quotes
/// still splits; a carriage return before a line feed stays in the last cell.
class Parser {
public:
  Parser(std::istream& input, Handler& handler, char delimiter);
  void parse();

private:
  std::istream& input_;
  Handler& handler_;
  char delimiter_;
};

}  // namespace tavri::utils::csv
