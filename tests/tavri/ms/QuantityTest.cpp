/*
 * Checks a width given as a number and a unit, either absolute (dalton, millidalton) or relative
 * to the m/z (percent, ppm). Tables of named cases drive the first four tests: the width in dalton
 * at an m/z, the choice of a readable unit, conversion within one family of units, and conversion
 * across families with the help of an m/z. The plain tests at the end cover NaN, equality, scaling
 * and relabelling. Table values are compared with EXPECT_DOUBLE_EQ, which forgives a difference in
 * the last few bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "tavri/ms/Quantity.h"

namespace tavri::ms {
namespace {

// The name also becomes the suffix of the test's name, so it must be unique within its table and
// consist of letters, digits or underscores, as GoogleTest demands.
struct QuantityWidthCase {
  const char* name;
  Quantity quantity;
  double mz;
  double expected;
};

// Case names, not bytes, in test listings and ctest names.
void PrintTo(const QuantityWidthCase& c, std::ostream* out) { *out << c.name; }

class QuantityAbsoluteWidth : public testing::TestWithParam<QuantityWidthCase> {};

// The last row casts 7 to the unit type and expects 0, so a unit number without a conversion gives
// no width rather than an error.
TEST_P(QuantityAbsoluteWidth, IsTheWidthInDaltonAtTheMz) {
  EXPECT_DOUBLE_EQ(GetParam().quantity.getAbsoluteWidth(GetParam().mz), GetParam().expected);
}

// 10 ppm of 500 = 500e-5; 1 % of 500 = 5; millidalton and dalton do not depend on the m/z.
INSTANTIATE_TEST_SUITE_P(
    Quantity, QuantityAbsoluteWidth,
    testing::Values(QuantityWidthCase{"ppm", Quantity(10, QuantityUnit::PPM), 500, 0.005},
                    QuantityWidthCase{"percent", Quantity(1, QuantityUnit::PERCENT), 500, 5},
                    QuantityWidthCase{"milliDaltonAt500", Quantity(25, QuantityUnit::MILLI_DALTON), 500, 0.025},
                    QuantityWidthCase{"milliDaltonAt9000", Quantity(25, QuantityUnit::MILLI_DALTON), 9000, 0.025},
                    QuantityWidthCase{"dalton", Quantity(2, QuantityUnit::DALTON), 500, 2},
                    QuantityWidthCase{"unknownUnitNumber", Quantity(2, static_cast<QuantityUnit>(7)), 500, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared by the tables for normalize and convertTo. In the first one the target is an empty pair
// of braces, which gives a zero value that the test does not read.
struct QuantityConversionCase {
  const char* name;
  Quantity before;
  QuantityUnit target;  // ignored by normalize
  Quantity expected;
};

void PrintTo(const QuantityConversionCase& c, std::ostream* out) { *out << c.name; }

class QuantityNormalize : public testing::TestWithParam<QuantityConversionCase> {};

// Works in place and stays within the family of units: 0.05 Da becomes 50 mDa, and 250 ppm becomes
// 0.025 %, as 1 % is 10,000 ppm. The rows at the limits fit together: 100 mDa becomes 0.1 Da and
// 0.1 Da stays, so normalizing a second time does not switch back.
TEST_P(QuantityNormalize, ChoosesTheReadableUnit) {
  Quantity quantity = GetParam().before;
  quantity.normalize();
  EXPECT_EQ(quantity.getUnit(), GetParam().expected.getUnit());
  EXPECT_DOUBLE_EQ(quantity.getValue(), GetParam().expected.getValue());
}

// Thresholds: strictly below 0.1 Da and 0.01 %, from 100 mDa and 100 ppm on.
INSTANTIATE_TEST_SUITE_P(
    Quantity, QuantityNormalize,
    testing::Values(
        QuantityConversionCase{"smallDalton", {0.05, QuantityUnit::DALTON}, {}, {50, QuantityUnit::MILLI_DALTON}},
        QuantityConversionCase{"largeMilliDalton", {150, QuantityUnit::MILLI_DALTON}, {}, {0.15, QuantityUnit::DALTON}},
        QuantityConversionCase{"smallPercent", {0.005, QuantityUnit::PERCENT}, {}, {50, QuantityUnit::PPM}},
        QuantityConversionCase{"largePpm", {250, QuantityUnit::PPM}, {}, {0.025, QuantityUnit::PERCENT}},
        QuantityConversionCase{"daltonAtThreshold", {0.1, QuantityUnit::DALTON}, {}, {0.1, QuantityUnit::DALTON}},
        QuantityConversionCase{
            "milliDaltonBelowThreshold", {99.9, QuantityUnit::MILLI_DALTON}, {}, {99.9, QuantityUnit::MILLI_DALTON}},
        QuantityConversionCase{
            "milliDaltonAtThreshold", {100, QuantityUnit::MILLI_DALTON}, {}, {0.1, QuantityUnit::DALTON}},
        QuantityConversionCase{"percentAtThreshold", {0.01, QuantityUnit::PERCENT}, {}, {0.01, QuantityUnit::PERCENT}},
        QuantityConversionCase{"ppmBelowThreshold", {99.9, QuantityUnit::PPM}, {}, {99.9, QuantityUnit::PPM}},
        QuantityConversionCase{"ppmAtThreshold", {100, QuantityUnit::PPM}, {}, {0.01, QuantityUnit::PERCENT}}),
    [](const auto& info) { return std::string(info.param.name); });

class QuantityConvertTo : public testing::TestWithParam<QuantityConversionCase> {};

// Without an m/z there is no way from dalton to ppm, so such a request leaves both value and unit
// alone and reports nothing: 2 Da asked for in ppm stays 2 Da. A caller has to look at the unit
// afterwards to know what it got.
TEST_P(QuantityConvertTo, ConvertsOnlyWithinAbsoluteOrRelativeUnits) {
  Quantity quantity = GetParam().before;
  quantity.convertTo(GetParam().target);
  EXPECT_EQ(quantity.getUnit(), GetParam().expected.getUnit());
  EXPECT_DOUBLE_EQ(quantity.getValue(), GetParam().expected.getValue());
}

INSTANTIATE_TEST_SUITE_P(
    Quantity, QuantityConvertTo,
    testing::Values(
        QuantityConversionCase{"daltonToMilliDalton",
                               {2, QuantityUnit::DALTON},
                               QuantityUnit::MILLI_DALTON,
                               {2000, QuantityUnit::MILLI_DALTON}},
        QuantityConversionCase{"milliDaltonToDalton",
                               {2, QuantityUnit::MILLI_DALTON},
                               QuantityUnit::DALTON,
                               {0.002, QuantityUnit::DALTON}},
        QuantityConversionCase{
            "percentToPpm", {0.5, QuantityUnit::PERCENT}, QuantityUnit::PPM, {5000, QuantityUnit::PPM}},
        QuantityConversionCase{
            "ppmToPercent", {5000, QuantityUnit::PPM}, QuantityUnit::PERCENT, {0.5, QuantityUnit::PERCENT}},
        QuantityConversionCase{
            "daltonToPpmUnchanged", {2, QuantityUnit::DALTON}, QuantityUnit::PPM, {2, QuantityUnit::DALTON}},
        QuantityConversionCase{
            "ppmToMilliDaltonUnchanged", {3, QuantityUnit::PPM}, QuantityUnit::MILLI_DALTON, {3, QuantityUnit::PPM}},
        QuantityConversionCase{
            "sameUnitUnchanged", {3, QuantityUnit::PERCENT}, QuantityUnit::PERCENT, {3, QuantityUnit::PERCENT}}),
    [](const auto& info) { return std::string(info.param.name); });

// The unit of the expected quantity doubles as the target handed to expressedAt, so a row cannot
// ask for one unit and expect another.
struct QuantityExpressedCase {
  const char* name;
  Quantity width;
  double mz;
  Quantity expected;
};

void PrintTo(const QuantityExpressedCase& c, std::ostream* out) { *out << c.name; }

class QuantityExpressedAt : public testing::TestWithParam<QuantityExpressedCase> {};

// Returns a new quantity and, unlike convertTo, can cross between absolute and relative units
// because it is given the m/z. At m/z 0 no relative width can express 3 Da; the row relativeAtZero
// expects 0 ppm, where a plain division would give infinity.
TEST_P(QuantityExpressedAt, KeepsTheWidthInDaltonAtTheMz) {
  const Quantity result = GetParam().width.expressedAt(GetParam().mz, GetParam().expected.getUnit());
  EXPECT_EQ(result.getUnit(), GetParam().expected.getUnit());
  EXPECT_DOUBLE_EQ(result.getValue(), GetParam().expected.getValue());
}

// 1.75 mDa = 0.00175 Da; at m/z 500 that is 3.5 ppm = 0.00035 %; 10 ppm of 500 = 0.005 Da =
// 5 mDa; 1 % of 200 = 2 Da = 10000 ppm.
INSTANTIATE_TEST_SUITE_P(
    Quantity, QuantityExpressedAt,
    testing::Values(
        QuantityExpressedCase{"milliDaltonInDalton", {1.75, QuantityUnit::MILLI_DALTON}, 500, {0.00175, QuantityUnit::DALTON}},
        QuantityExpressedCase{"milliDaltonInPpm", {1.75, QuantityUnit::MILLI_DALTON}, 500, {3.5, QuantityUnit::PPM}},
        QuantityExpressedCase{"milliDaltonInPercent", {1.75, QuantityUnit::MILLI_DALTON}, 500, {0.00035, QuantityUnit::PERCENT}},
        QuantityExpressedCase{"ppmInMilliDalton", {10, QuantityUnit::PPM}, 500, {5, QuantityUnit::MILLI_DALTON}},
        QuantityExpressedCase{"percentInPpm", {1, QuantityUnit::PERCENT}, 200, {10000, QuantityUnit::PPM}},
        QuantityExpressedCase{"sameUnit", {3, QuantityUnit::DALTON}, 200, {3, QuantityUnit::DALTON}},
        QuantityExpressedCase{"relativeAtZero", {3, QuantityUnit::DALTON}, 0, {0, QuantityUnit::PPM}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quantity, NanStaysWhatItIs) {
  Quantity quantity(std::numeric_limits<double>::quiet_NaN(), QuantityUnit::DALTON);
  // Ordered comparisons with NaN are false, so it must not be taken for a value below 0.1 Da and
  // relabelled as millidalton.
  quantity.normalize();
  EXPECT_EQ(quantity.getUnit(), QuantityUnit::DALTON);
  EXPECT_TRUE(std::isnan(quantity.getValue()));
  EXPECT_FALSE(quantity == quantity) << "a NaN equals nothing";
}

TEST(Quantity, EqualityComparesValueAndUnitWithoutConverting) {
  // A default quantity is 0 Da, not a value without a unit.
  EXPECT_TRUE(Quantity() == Quantity(0, QuantityUnit::DALTON));
  // These are the same width and still unequal, so code that wants to compare widths must bring
  // both to one unit first.
  EXPECT_FALSE(Quantity(1, QuantityUnit::DALTON) == Quantity(1000, QuantityUnit::MILLI_DALTON));
  EXPECT_FALSE(Quantity(1, QuantityUnit::DALTON) == Quantity(1, QuantityUnit::PPM));
  EXPECT_FALSE(Quantity(1, QuantityUnit::DALTON) == Quantity(2, QuantityUnit::DALTON));
}

TEST(Quantity, ScalingKeepsTheUnitAndSetUnitDoesNotConvert) {
  const Quantity width(3, QuantityUnit::PPM);
  // The results, such as 3 / 4 = 0.75, are exact in binary, so the comparison with == needs no
  // tolerance.
  EXPECT_TRUE(width * 2 == Quantity(6, QuantityUnit::PPM));
  EXPECT_TRUE(2 * width == Quantity(6, QuantityUnit::PPM));
  EXPECT_TRUE(width / 4 == Quantity(0.75, QuantityUnit::PPM));

  Quantity relabelled = width;
  // Only the label changes, so 3 ppm turns into 3 mDa, which is a different width at most m/z
  // values; expressedAt is the call that keeps the width.
  relabelled.setUnit(QuantityUnit::MILLI_DALTON);
  EXPECT_TRUE(relabelled == Quantity(3, QuantityUnit::MILLI_DALTON));
}

}  // namespace
}  // namespace tavri::ms
