#include "src/VtkExtensions/Ellipse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float ellipseHalfTurn = 3.14159265f;

struct EllipseOutlineCase {
  const char* name;
  float centreX, centreY, firstSemiAxis, secondSemiAxis, angle;
  std::uint64_t count;
  std::vector<std::pair<float, float>> expected;
};

class EllipseOutline : public testing::TestWithParam<EllipseOutlineCase> {};

TEST_P(EllipseOutline, StartsAtTheFirstSemiAxisAndRunsTowardsTheSecond) {
  const auto& c = GetParam();
  const Ellipse ellipse(c.centreX, c.centreY, c.firstSemiAxis, c.secondSemiAxis, c.angle, Qt::red);
  const auto points = ellipse.outlinePoints(c.count);
  ASSERT_EQ(points.size(), c.expected.size());
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i].first, c.expected[i].first, 1e-5) << "point " << i;
    EXPECT_NEAR(points[i].second, c.expected[i].second, 1e-5) << "point " << i;
  }
}

// Points at t = 0, 2π/n, ...: (cx + a cos t cos r − b sin t sin r, cy + a cos t sin r + b sin t cos r).
INSTANTIATE_TEST_SUITE_P(
    Ellipse, EllipseOutline,
    testing::Values(
        EllipseOutlineCase{"axisAligned", 0, 0, 2, 1, 0, 4, {{2, 0}, {0, 1}, {-2, 0}, {0, -1}}},
        EllipseOutlineCase{"quarterTurn", 0, 0, 2, 1, ellipseHalfTurn / 2, 4, {{0, 2}, {-1, 0}, {0, -2}, {1, 0}}},
        EllipseOutlineCase{"shiftedCentre", 10, -5, 2, 1, 0, 4, {{12, -5}, {10, -4}, {8, -5}, {10, -6}}},
        // The list is open: three points of a circle, a third of a turn apart.
        EllipseOutlineCase{"threePointsOfACircle", 0, 0, 1, 1, 0, 3, {{1, 0}, {-0.5f, 0.8660254f}, {-0.5f, -0.8660254f}}},
        EllipseOutlineCase{"onePointIsTheFirstSemiAxisEnd", 1, 1, 3, 1, ellipseHalfTurn, 1, {{-2, 1}}},
        EllipseOutlineCase{"noPoints", 0, 0, 2, 1, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Twice the signed area of the polygon: positive when it runs counter-clockwise.
double ellipseShoelace(const std::vector<std::pair<float, float>>& points) {
  double sum = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const auto& p = points[i];
    const auto& q = points[(i + 1) % points.size()];
    sum += static_cast<double>(p.first) * q.second - static_cast<double>(q.first) * p.second;
  }
  return sum;
}

TEST(Ellipse, NegativeSemiAxisGivesTheSameEllipseTheOtherWayRound) {
  const auto forward = Ellipse(1, 2, 3, 1.5f, 0.4f, Qt::blue).outlinePoints(64);
  const auto backward = Ellipse(1, 2, -3, 1.5f, 0.4f, Qt::blue).outlinePoints(64);
  ASSERT_EQ(backward.size(), 64U);
  for (const auto& [x, y] : backward) {
    // In the ellipse's own frame: (u / 3)² + (v / 1.5)² = 1.
    const double u = (x - 1) * std::cos(0.4) + (y - 2) * std::sin(0.4);
    const double v = -(x - 1) * std::sin(0.4) + (y - 2) * std::cos(0.4);
    EXPECT_NEAR(u * u / 9 + v * v / 2.25, 1.0, 1e-5);
  }
  EXPECT_GT(ellipseShoelace(forward), 0);
  EXPECT_LT(ellipseShoelace(backward), 0);
  EXPECT_NEAR(ellipseShoelace(backward), -ellipseShoelace(forward), 1e-3);
}

TEST(Ellipse, NameStartsEmptyAndCopiesAreIndependent) {
  Ellipse original(0, 0, 2, 1, 0, QColor(0, 255, 0));
  EXPECT_EQ(original.name(), "");
  Ellipse copy = original;
  copy.setName("95% error ellipse for Regions");
  EXPECT_EQ(copy.name(), "95% error ellipse for Regions");
  EXPECT_EQ(original.name(), "");
  EXPECT_EQ(copy.color(), QColor(0, 255, 0));
}

}  // namespace
