/*
 * Builds mass axes from two bounds, a point count and a spacing law, and compares them with axes
 * worked out by hand. The generated axes are then handed to the type detection, which has to
 * recover the law from the values alone. Unusable settings are covered for both ways of meeting
 * them: generateAxis returns an empty axis for reversed bounds or no points, while validate throws
 * for the same settings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/algorithms/MassAxisDefinition.h"
#include "tavri/ms/algorithms/detectMassAxisType.h"

namespace tavri::ms::algorithms {
namespace {

// It only calls the setters and checks nothing itself, so the tests can also pass reversed bounds,
// zero points or a type outside the enumeration.
MassAxisDefinition massAxisOf(double minMz, double maxMz, std::uint64_t points, MassAxisType type) {
  MassAxisDefinition definition;
  definition.setMinMz(minMz);
  definition.setMaxMz(maxMz);
  definition.setDataPoints(points);
  definition.setType(type);
  return definition;
}

struct MassAxisCase {
  const char* name;
  double minMz;
  double maxMz;
  std::uint64_t points;
  MassAxisType type;
  std::vector<double> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const MassAxisCase& c, std::ostream* out) { *out << c.name; }

class GeneratedMassAxis : public testing::TestWithParam<MassAxisCase> {};

TEST_P(GeneratedMassAxis, FollowsTheTypesLawAndEndsAtMaxMz) {
  const auto& c = GetParam();
  const std::vector<double> axis = massAxisOf(c.minMz, c.maxMz, c.points, c.type).generateAxis();
  // A fatal assertion, because the loop indexes both vectors and would read past the shorter one
  // if the sizes differed.
  ASSERT_EQ(axis.size(), c.expected.size());
  for (std::size_t i = 0; i < axis.size(); ++i) {
    EXPECT_NEAR(axis[i], c.expected[i], 1e-9) << "point " << i;
  }
  // back() on an empty vector is undefined, and two of the cases expect an empty axis.
  if (!axis.empty()) {
    EXPECT_EQ(axis.back(), c.expected.back()) << "the last point is set exactly";
  }
}

// LINEAR: steps 10, 20, 30, 40; SQUARE: equal steps of 1/mz, 1/100 - i * 0.00125.
INSTANTIATE_TEST_SUITE_P(
    MassAxis, GeneratedMassAxis,
    testing::Values(MassAxisCase{"constant", 100, 200, 5, CONSTANT, {100, 125, 150, 175, 200}},
                    MassAxisCase{"linear", 100, 200, 5, LINEAR, {100, 110, 130, 160, 200}},
                    MassAxisCase{"square", 100, 200, 5, SQUARE, {100, 1 / 0.00875, 1 / 0.0075, 160, 200}},
                    MassAxisCase{"squareOfThree", 100, 200, 3, SQUARE, {100, 1 / 0.0075, 200}},
                    MassAxisCase{"onePointIsMaxMz", 100, 200, 1, LINEAR, {200}},
                    MassAxisCase{"equalBoundsGiveMinMz", 150, 150, 7, SQUARE, {150}},
                    MassAxisCase{"twoPointsLinear", 100, 200, 2, LINEAR, {100, 200}},
                    MassAxisCase{"noPoints", 100, 200, 0, CONSTANT, {}},
                    MassAxisCase{"minAboveMax", 200, 100, 5, CONSTANT, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MassAxisDefinition, DefaultsAndRefusals) {
  const MassAxisDefinition definition;
  EXPECT_EQ(definition.getMinMz(), 0.0);
  EXPECT_EQ(definition.getMaxMz(), 0.0);
  EXPECT_EQ(definition.getDataPoints(), 0U);
  EXPECT_EQ(definition.getType(), CONSTANT);
  EXPECT_TRUE(definition.generateAxis().empty());

  // The square law steps evenly in 1/mz, and a first m/z of 0 has no reciprocal.
  EXPECT_THAT([] { massAxisOf(0, 200, 5, SQUARE).generateAxis(); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("A square mass axis needs a first m/z above 0.")));
  EXPECT_THAT([] { massAxisOf(100, 200, 5, static_cast<MassAxisType>(3)).generateAxis(); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq("Unknown mass axis type 3.")));
}

TEST(MassAxisDefinition, ValidateNamesBothBoundsOrTheMissingPoints) {
  EXPECT_THAT([] { massAxisOf(900.5, 100, 5, CONSTANT).validate(); },
              testing::ThrowsMessage<std::runtime_error>(
                  testing::StrEq("Invalid mass duvex, since minMz (900.5) greater than maxMz (100).")));
  EXPECT_THAT([] { massAxisOf(100, 200, 0, CONSTANT).validate(); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("There are no datapoints.")));
  // Equal bounds are valid as long as there is a point: only a minimum strictly above the maximum
  // is refused.
  EXPECT_NO_THROW(massAxisOf(150, 150, 1, CONSTANT).validate());
}

TEST(DetectMassAxisType, GivesEachGeneratedAxisItsOwnTypeInAnyOrder) {
  std::mt19937 engine(7);
  for (const std::uint64_t points : {5U, 6U, 100U, 12801U}) {
    for (const MassAxisType type : {CONSTANT, LINEAR, SQUARE}) {
      // With 5 points the constant axis is 100, 825, 1550, 2275, 3000. The linear one has steps of
      // 290, 580, 870 and 1160, so it reads 100, 390, 970, 1840, 3000.
      std::vector<double> axis = massAxisOf(100, 3000, points, type).generateAxis();
      EXPECT_EQ(detectMassAxisType(axis), type) << points << " points, type " << type;
      // After shuffling, the first and last elements are no longer the bounds and neighbours say
      // nothing about the step, so the detection has to work from the set of values.
      std::shuffle(axis.begin(), axis.end(), engine);
      EXPECT_EQ(detectMassAxisType(axis), type) << "shuffled, " << points << " points, type " << type;
    }
  }
}

TEST(DetectMassAxisType, TiesAndDegenerateAxesAreConstant) {
  // With one or two points every law gives the same values.
  EXPECT_EQ(detectMassAxisType(massAxisOf(100, 200, 2, SQUARE).generateAxis()), CONSTANT);
  // One value, no value or three equal ones show no spacing that could favour a law, and the
  // answer is CONSTANT rather than an exception.
  EXPECT_EQ(detectMassAxisType({150}), CONSTANT);
  EXPECT_EQ(detectMassAxisType({}), CONSTANT);
  EXPECT_EQ(detectMassAxisType({150, 150, 150}), CONSTANT);
  // An axis from 0 has no reciprocal law; the others are still told apart.
  EXPECT_EQ(detectMassAxisType(massAxisOf(0, 100, 5, LINEAR).generateAxis()), LINEAR);
  // NaN compares false with every number, so it could neither be ordered nor matched to a law.
  EXPECT_THAT([] { detectMassAxisType({100, std::nan(""), 200}); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq("A mass axis value is not finite.")));
}

}  // namespace
}  // namespace tavri::ms::algorithms
