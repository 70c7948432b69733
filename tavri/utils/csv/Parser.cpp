/*
 * Reads the stream line by line and hands over each cell as it is split off, then the whole line.
 */
#include "tavri/utils/csv/Parser.h"

#include <sstream>
#include <string>

namespace tavri::utils::csv {

Parser::Parser(std::istream& input, Handler& handler, char delimiter)
    : input_(input), handler_(handler), delimiter_(delimiter) {}

void Parser::parse() {
  std::string line;
  while (std::getline(input_, line)) {
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, delimiter_)) handler_.cell(cell);
    // Also called for an empty line, which has no cells.
    handler_.endOfLine(line);
  }
}

}  // namespace tavri::utils::csv
