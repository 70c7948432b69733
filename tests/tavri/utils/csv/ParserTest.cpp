/*
 * Runs the CSV parser over small in-memory texts and compares the exact sequence of handler calls
 * it makes. A recording handler turns every callback into a string in one list, so the order of
 * cells and line ends is checked together with their text.
 */
#include "tavri/utils/csv/Parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace tavri::utils::csv {
namespace {

class CsvRecordingHandler : public Handler {
public:
  void cell(const std::string& text) override { calls.push_back("cell " + text); }
  void endOfLine(const std::string& line) override { calls.push_back("eol " + line); }
  std::vector<std::string> calls;
};

struct CsvCase {
  const char* name;
  std::string text;
  char delimiter;
  // Expected calls in order, spelled as the handler records them: a "cell " or "eol " prefix plus
  // the text. An empty cell is therefore "cell " with its trailing blank, and an empty line is
  // "eol ".
  std::vector<std::string> calls;
};

class CsvParser : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvParser, CallsTheHandlerPerCellAndLine) {
  std::istringstream in(GetParam().text);
  CsvRecordingHandler handler;
  Parser(in, handler, GetParam().delimiter).parse();
  EXPECT_EQ(handler.calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Csv, CsvParser,
    testing::Values(
        CsvCase{"EmptyCellBetweenDelimiters", "1;2\n3;;4\n", ';',
                {"cell 1", "cell 2", "eol 1;2", "cell 3", "cell ", "cell 4", "eol 3;;4"}},
        CsvCase{"EmptyLineGivesOnlyAnEndOfLine", "1\n\n2\n", ';', {"cell 1", "eol 1", "eol ", "cell 2", "eol 2"}},
        CsvCase{"LastLineWithoutLineFeed", "1;2", ';', {"cell 1", "cell 2", "eol 1;2"}},
        CsvCase{"TrailingDelimiterGivesNoEmptyCell", "1;\n", ';', {"cell 1", "eol 1;"}},
        CsvCase{"QuotesHaveNoMeaning", "1,\"2,3\"\n", ',', {"cell 1", "cell \"2", "cell 3\"", "eol 1,\"2,3\""}},
        CsvCase{"CarriageReturnStays", "a;b\r\n", ';', {"cell a", "cell b\r", "eol a;b\r"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::utils::csv
