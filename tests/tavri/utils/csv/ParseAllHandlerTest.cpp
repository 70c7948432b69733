/*
 * Checks how numbers are read from the cells of a CSV text, first cell by cell and then through
 * the parser. A cell counts by the longest number at its start; one without a usable number gives
 * no value instead of a zero or an error. The parser passes its cells to the handler, which keeps
 * the numbers found in one flat list.
 */
#include "tavri/utils/csv/ParseAllHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tavri/utils/csv/Parser.h"

namespace tavri::utils::csv {
namespace {

struct LeadingNumberCase {
  const char* name;
  std::string cell;
  std::optional<double> expected;
};

class ParseLeadingDouble : public testing::TestWithParam<LeadingNumberCase> {};

TEST_P(ParseLeadingDouble, TakesTheLongestNumberAtTheStart) {
  EXPECT_EQ(parseLeadingDouble(GetParam().cell), GetParam().expected);
}

// An exponent counts only if it has digits: "7e+x" is read as 7 and the rest ignored. Infinity and
// NaN are refused as words, and a number outside the range of double, such as 1e400 or 1e-400,
// gives nothing rather than infinity or 0.
INSTANTIATE_TEST_SUITE_P(
    Cells, ParseLeadingDouble,
    testing::Values(LeadingNumberCase{"Integer", "12", 12.0},
                    LeadingNumberCase{"UnitAfterABlankIsIgnored", "12 Da", 12.0},
                    LeadingNumberCase{"LeadingWhiteSpace", " \t500.25", 500.25},
                    LeadingNumberCase{"PointWithoutLeadingDigit", ".5", 0.5},
                    LeadingNumberCase{"PointWithoutTrailingDigit", "5.", 5.0},
                    LeadingNumberCase{"PlusSign", "+3", 3.0},
                    LeadingNumberCase{"MinusSign", "-3.5e1", -35.0},
                    LeadingNumberCase{"FortranExponent", "2d3", 2000.0},
                    LeadingNumberCase{"CapitalExponentWithSign", "25E-1", 2.5},
                    LeadingNumberCase{"ExponentWithoutDigitsStaysOut", "7e", 7.0},
                    LeadingNumberCase{"ExponentSignWithoutDigitsStaysOut", "7e+x", 7.0},
                    LeadingNumberCase{"CommaEndsTheNumber", "1,5", 1.0},
                    LeadingNumberCase{"LonePoint", ".", std::nullopt},
                    LeadingNumberCase{"LoneSign", "-", std::nullopt},
                    LeadingNumberCase{"Empty", "", std::nullopt},
                    LeadingNumberCase{"Word", "Da 12", std::nullopt},
                    LeadingNumberCase{"Infinity", "inf", std::nullopt},
                    LeadingNumberCase{"InfinityWord", "Infinity", std::nullopt},
                    LeadingNumberCase{"NotANumber", "nan", std::nullopt},
                    LeadingNumberCase{"Overflow", "1e400", std::nullopt},
                    LeadingNumberCase{"Underflow", "1e-400", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseAllHandler, CollectsTheNumberOfEveryCellThatHasOne) {
  // "x", "nan" and the empty line leave no gap in the list, so a value's index says nothing about
  // its row or column. "2 Da" gives 2, and the last cell counts without a line feed after it.
  std::istringstream in("1;x;2 Da\n;3e1;nan\n4");
  ParseAllHandler<double> handler;
  Parser(in, handler, ';').parse();
  EXPECT_THAT(handler.getValues(), testing::ElementsAre(1.0, 2.0, 30.0, 4.0));
}

}  // namespace
}  // namespace tavri::utils::csv
