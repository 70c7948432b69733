/*
 * Checks the eigenvalues and eigenvectors of symmetric 2 × 2 matrices given by their three
 * distinct entries. One parameterised test verifies the properties a correct answer must have,
 * namely unit length, A v = λ v and orthogonality, and also compares with the values and
 * directions of the case. Entries that are NaN or infinite are expected to be refused.
 */
#include "tavri/math/SymmetricEigen2.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "tavri/InvalidParameterException.h"

namespace tavri::math {
namespace {

struct EigenCase {
  const char* name;
  double a00;
  double a01;
  double a11;
  std::array<double, 2> values;
  // The expected directions, up to their sign.
  std::array<std::array<double, 2>, 2> directions;
};

class SymmetricEigen2Cases : public testing::TestWithParam<EigenCase> {};

TEST_P(SymmetricEigen2Cases, GivesAscendingValuesWithUnitVectors) {
  const auto& c = GetParam();
  const SymmetricEigen2 e = SymmetricEigen2::of(c.a00, c.a01, c.a11);
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(e.values_[k], c.values[k], 1e-12) << k;
    const auto& v = e.vectors_[k];
    EXPECT_NEAR(std::hypot(v[0], v[1]), 1.0, 1e-12) << k;
    // A v = λ v.
    EXPECT_NEAR(c.a00 * v[0] + c.a01 * v[1], e.values_[k] * v[0], 1e-12) << k;
    EXPECT_NEAR(c.a01 * v[0] + c.a11 * v[1], e.values_[k] * v[1], 1e-12) << k;
    // With equal eigenvalues every direction is an eigenvector, so the case named round leaves its
    // directions empty and they are not compared.
    if (c.values[0] != c.values[1]) {
      // Two unit vectors are parallel when their dot product is 1 or −1; the absolute value
      // accepts both, since v and −v are equally valid eigenvectors.
      EXPECT_NEAR(std::abs(v[0] * c.directions[k][0] + v[1] * c.directions[k][1]), 1.0, 1e-12) << k;
    }
  }
  EXPECT_NEAR(e.vectors_[0][0] * e.vectors_[1][0] + e.vectors_[0][1] * e.vectors_[1][1], 0.0, 1e-12);
}

// These factors bring (1, 1) and (1, 2) to unit length: 1 / √2 = √0.5 and 1 / √5 = √0.2.
const double kEigenHalfRoot = std::sqrt(0.5);
const double kEigenFifthRoot = std::sqrt(0.2);

INSTANTIATE_TEST_SUITE_P(
    Matrices, SymmetricEigen2Cases,
    testing::Values(EigenCase{"diagonal", 3, 0, 1, {1, 3}, {{{0, 1}, {1, 0}}}},
                    // Trace 4, determinant 3: 1 along (1, −1), 3 along (1, 1).
                    EigenCase{"coupled", 2, 1, 2, {1, 3}, {{{kEigenHalfRoot, -kEigenHalfRoot}, {kEigenHalfRoot, kEigenHalfRoot}}}},
                    // Rank one, (1, 2) (1, 2)ᵀ: 0 and 5 along (1, 2).
                    EigenCase{"rankOne", 1, 2, 4, {0, 5}, {{{2 * kEigenFifthRoot, -kEigenFifthRoot}, {kEigenFifthRoot, 2 * kEigenFifthRoot}}}},
                    EigenCase{"round", 4.0 / 3, 0, 4.0 / 3, {4.0 / 3, 4.0 / 3}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SymmetricEigen2, RefusesEntriesThatAreNoFiniteNumbers) {
  using testing::StrEq;
  using testing::ThrowsMessage;
  EXPECT_THAT([] { SymmetricEigen2::of(std::numeric_limits<double>::quiet_NaN(), 0, 1); },
              ThrowsMessage<InvalidParameterException>(StrEq("The matrix must hold finite numbers")));
  EXPECT_THAT([] { SymmetricEigen2::of(1, std::numeric_limits<double>::infinity(), 1); },
              ThrowsMessage<InvalidParameterException>(StrEq("The matrix must hold finite numbers")));
}

}  // namespace
}  // namespace tavri::math
