/*
 * Checks how vectors and matrices are widened before a mask slides over them, and how the mask
 * base classes store a mask and pad with it. The free functions padVector and padMatrix are tested
 * first, with literal expected borders. Probe types then open up the protected members of the
 * bases, where the current mask sets the border width and the current mode sets its content.
 * Vectors and matrices follow different rules for even masks, and the expected values pin down
 * both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/filtering/BorderMode.h"
#include "tavri/math/filtering/BorderPadding.h"
#include "tavri/math/filtering/IMaskMatrixFilter.h"
#include "tavri/math/filtering/IMaskVectorFilter.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::filtering {
namespace {

using test::makeMatrix;
using test::makeVector;
using test::toStd;

// Exposes the protected mask and padding of the vector mask base.
struct VectorMaskProbe : IMaskVectorFilter<bool> {
  VectorMaskProbe() : IMaskVectorFilter<bool>(REPLICATE) {}
  // Overridden only so that the probe can be instantiated; the tests never filter with it.
  void apply(boost::numeric::ublas::vector<double>&) override {}
  using IMaskVectorFilter<bool>::mask_;
  using IMaskVectorFilter<bool>::pad;
};

// Starts with ZEROS where the vector probe starts with REPLICATE, so that each base is seen to pad
// with the mode it was given.
struct MatrixMaskProbe : IMaskMatrixFilter<double> {
  MatrixMaskProbe() : IMaskMatrixFilter<double>(ZEROS) {}
  void apply(boost::numeric::ublas::matrix<double>&) override {}
  using IMaskMatrixFilter<double>::mask_;
  using IMaskMatrixFilter<double>::pad;
};

// The mode is a plain int so that a case can pass a value such as 7 that is no border mode.
struct VectorPaddingCase {
  const char* name;
  std::vector<double> input;
  std::size_t maskLength;
  int mode;
  std::vector<double> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const VectorPaddingCase& c, std::ostream* out) { *out << c.name; }


class VectorPadding : public testing::TestWithParam<VectorPaddingCase> {};

TEST_P(VectorPadding, FillsTheBorderByMode) {
  const auto& c = GetParam();
  boost::numeric::ublas::vector<double> input(c.input.size());
  std::copy(c.input.begin(), c.input.end(), input.begin());
  // Exact comparison is right here, since padding copies values or writes zeros and does no
  // arithmetic.
  EXPECT_EQ(toStd(padVector(input, c.maskLength, c.mode)), c.expected);
}

// Each side grows by maskLength / 2 in integer division: 5 adds 2 entries per side, 4 also adds 2,
// and 1 adds none. An empty input has no edge to replicate and gets zeros. GoogleTest needs case
// names that are unique and made of letters and digits, so the names carry no spaces.
INSTANTIATE_TEST_SUITE_P(
    Filters, VectorPadding,
    testing::Values(VectorPaddingCase{"replicate", {1, 2, 3}, 5, REPLICATE, {1, 1, 1, 2, 3, 3, 3}},
                    VectorPaddingCase{"mirrorRepeatsTheEdge", {1, 2, 3}, 5, MIRROR, {2, 1, 1, 2, 3, 3, 2}},
                    VectorPaddingCase{"zeros", {1, 2, 3}, 5, ZEROS, {0, 0, 1, 2, 3, 0, 0}},
                    VectorPaddingCase{"unknownModeIsZeros", {1, 2, 3}, 3, 7, {0, 1, 2, 3, 0}},
                    VectorPaddingCase{"evenMaskPadsHalfItsLength", {4, 5}, 4, REPLICATE, {4, 4, 4, 5, 5, 5}},
                    VectorPaddingCase{"oneElementMaskAddsNothing", {4, 5}, 1, REPLICATE, {4, 5}},
                    // Beyond the signal the reflection continues with period 2n: v0 v1 v1 v0 v0 v1 ...
                    VectorPaddingCase{"mirrorWiderThanTheSignal", {1, 2}, 7, MIRROR, {2, 2, 1, 1, 2, 2, 1, 1}},
                    VectorPaddingCase{"emptyReplicateIsZeros", {}, 3, REPLICATE, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixPadding, ReplicatesEdgesAndCornersAroundTheInput) {
  const auto input = makeMatrix({{1.0, 2.0}, {3.0, 4.0}});
  EXPECT_EQ(toStd(padMatrix(input, 3, 3, REPLICATE)),
            (std::vector<std::vector<double>>{{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}}));
  EXPECT_EQ(toStd(padMatrix(input, 3, 3, ZEROS)),
            (std::vector<std::vector<double>>{{0, 0, 0, 0}, {0, 1, 2, 0}, {0, 3, 4, 0}, {0, 0, 0, 0}}));
}

// A matrix mask of m rows adds ceil(m/2) - 1 rows above and floor(m/2) below, together m - 1;
// columns follow the same rule. An even vector mask differs: it adds m / 2 entries on both sides.
TEST(MatrixPadding, EvenMaskPadsOnlyBelowAndRight) {
  const auto input = makeMatrix({{1.0, 2.0}, {3.0, 4.0}});
  EXPECT_EQ(toStd(padMatrix(input, 2, 2, REPLICATE)),
            (std::vector<std::vector<double>>{{1, 2, 2}, {3, 4, 4}, {3, 4, 4}}));
  // A 4-row mask: one row above (ceil(4/2) - 1), two below.
  EXPECT_EQ(toStd(padMatrix(input, 4, 1, ZEROS)),
            (std::vector<std::vector<double>>{{0, 0}, {1, 2}, {3, 4}, {0, 0}, {0, 0}}));
}

// For a mask of 0 rows the count above would be ceil(0/2) - 1 = -1, so the call has to throw
// instead of padding.
TEST(MatrixPadding, RefusesAMaskWithoutRows) {
  EXPECT_THAT([] { padMatrix(makeMatrix({{1.0}}), 0, 3, ZEROS); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Matrix padding needs a mask with at least one row and one column")));
}

TEST(MaskBases, StartWithOneTrueElementAndPadWithTheirOwnMode) {
  VectorMaskProbe vectorProbe;
  ASSERT_EQ(vectorProbe.mask_.size(), 1U);
  EXPECT_TRUE(vectorProbe.mask_(0));
  vectorProbe.setMask(makeVector<bool>({true, true, true, true, true}));
  EXPECT_EQ(toStd(vectorProbe.pad(makeVector({1.0, 2.0, 3.0}))), (std::vector<double>{1, 1, 1, 2, 3, 3, 3}));
  // Changing the mode keeps the mask: the border is still two entries wide, now filled with zeros.
  vectorProbe.setBorderMode(ZEROS);
  EXPECT_EQ(toStd(vectorProbe.pad(makeVector({1.0, 2.0, 3.0}))), (std::vector<double>{0, 0, 1, 2, 3, 0, 0}));

  MatrixMaskProbe matrixProbe;
  ASSERT_EQ(matrixProbe.mask_.size1(), 1U);
  ASSERT_EQ(matrixProbe.mask_.size2(), 1U);
  EXPECT_EQ(matrixProbe.mask_(0, 0), 1.0);
  matrixProbe.setMask(boost::numeric::ublas::matrix<double>(3, 3, 1.0));
  EXPECT_EQ(toStd(matrixProbe.pad(makeMatrix({{5.0}}))),
            (std::vector<std::vector<double>>{{0, 0, 0}, {0, 5, 0}, {0, 0, 0}}));
}

// The extra element makes the length odd, which gives the mask a centre. Length 0 counts as even
// too, so an empty mask becomes a single false element.
TEST(MaskBases, EvenVectorMaskGetsATrailingFalseElement) {
  VectorMaskProbe probe;
  probe.setMask(makeVector<bool>({true, true}));
  ASSERT_EQ(probe.mask_.size(), 3U);
  EXPECT_TRUE(probe.mask_(0));
  EXPECT_TRUE(probe.mask_(1));
  EXPECT_FALSE(probe.mask_(2));

  probe.setMask(boost::numeric::ublas::vector<bool>());
  ASSERT_EQ(probe.mask_.size(), 1U);
  EXPECT_FALSE(probe.mask_(0));
}

// Unlike a vector mask, a 2 × 2 matrix mask gets no extra row or column, and an empty one is
// refused instead of being filled up.
TEST(MaskBases, MatrixMaskIsStoredUnchangedButMustNotBeEmpty) {
  MatrixMaskProbe probe;
  probe.setMask(makeMatrix({{1.0, 2.0}, {3.0, 4.0}}));
  EXPECT_EQ(toStd(probe.mask_), (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
  EXPECT_THAT([&] { probe.setMask(boost::numeric::ublas::matrix<double>(0, 3)); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("A matrix mask needs at least one row and one column")));
}

}  // namespace
}  // namespace tavri::math::filtering
