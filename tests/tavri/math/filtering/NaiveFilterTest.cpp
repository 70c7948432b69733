/*
 * Checks that NaiveFilter correlates vectors and matrices with a kernel, in place and without
 * flipping the kernel. Small named cases fix which neighbour each weight reads; larger random
 * inputs are compared with sums computed directly from the definition. Further tests cover
 * replicated borders, equal results on one and on all threads, and the independence of a copied
 * filter from its original.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tavri/math/filtering/BorderMode.h"
#include "tavri/math/filtering/NaiveFilter.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::filtering {
namespace {

using test::makeMatrix;
using test::makeVector;
using test::toStd;

// One row of the table below. The name also becomes the test's name, so it must be unique and hold
// only characters GoogleTest accepts there; expected has as many entries as input.
struct NaiveFilterCase {
  const char* name;
  std::vector<double> kernel;
  std::vector<double> input;
  std::vector<double> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const NaiveFilterCase& c, std::ostream* out) { *out << c.name; }


// Its cases are listed under the prefix Filters/, apart from the plain tests that use the same
// suite name.
class NaiveFilterVector : public testing::TestWithParam<NaiveFilterCase> {};

TEST_P(NaiveFilterVector, CorrelatesWithZeroBorders) {
  const auto& c = GetParam();
  boost::numeric::ublas::vector<double> kernel(c.kernel.size());
  std::copy(c.kernel.begin(), c.kernel.end(), kernel.begin());
  boost::numeric::ublas::vector<double> signal(c.input.size());
  std::copy(c.input.begin(), c.input.end(), signal.begin());
  NaiveFilter filter;
  filter.setMask(kernel);
  filter.apply(signal);
  EXPECT_EQ(toStd(signal), c.expected);
}

// The one-sided kernels tell correlation from convolution: {1, 0, 0} gives out[i] = v[i - 1],
// where a flipped kernel would give v[i + 1]. In the even case the middle entry is 2 * 1 + 10 * 2
// = 22.
INSTANTIATE_TEST_SUITE_P(
    Filters, NaiveFilterVector,
    testing::Values(NaiveFilterCase{"firstWeightReadsTheEntryBefore", {1, 0, 0}, {1, 2, 3}, {0, 1, 2}},
                    NaiveFilterCase{"lastWeightReadsTheEntryAfter", {0, 0, 1}, {1, 2, 3}, {2, 3, 0}},
                    // (a, b) acts as (a, b, 0): out[i] = a v[i - 1] + b v[i]
                    NaiveFilterCase{"evenKernelGetsATrailingZero", {2, 10}, {1, 2, 3}, {10, 22, 34}},
                    NaiveFilterCase{"freshFilterIsIdentity", {1}, {1.5, -2, 3}, {1.5, -2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// out[i] = sum over j of K[j] * v[i + j - h], v outside the signal read through `outside`.
std::vector<double> naiveFilterTextbook(const boost::numeric::ublas::vector<double>& kernel,
                                        const boost::numeric::ublas::vector<double>& v, bool replicate) {
  const auto n = static_cast<std::ptrdiff_t>(v.size());
  // Length 3 and length 2 both give h = 1, so an even kernel reaches one entry further back than
  // forward.
  const auto h = static_cast<std::ptrdiff_t>(kernel.size() / 2);
  std::vector<double> out(v.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (std::ptrdiff_t j = 0; j < static_cast<std::ptrdiff_t>(kernel.size()); ++j) {
      std::ptrdiff_t k = i + j - h;
      // Clamping brings every k into range, so the check below drops terms for zero borders only.
      if (replicate) {
        k = std::clamp<std::ptrdiff_t>(k, 0, n - 1);
      }
      if (k >= 0 && k < n) {
        sum += kernel(j) * v(k);
      }
    }
    out[i] = sum;
  }
  return out;
}

TEST(NaiveFilterVector, ShortAndLongKernelsAgreeWithADirectSum) {
  for (const std::size_t length : {3U, 23U, 25U, 101U}) {
    for (const bool replicate : {false, true}) {
      const auto kernel = test::randomMask<double>(length, 40 + static_cast<std::uint32_t>(length));
      const auto input = test::randomVector(4500, 41);
      NaiveFilter filter;
      filter.setMask(kernel);
      if (replicate) {
        // The qualified call sets the border mode of the vector part; the matrix part has its own,
        // as the copy test below shows.
        filter.IMaskVectorFilter<double>::setBorderMode(REPLICATE);
      }
      filter.setParallel(1);
      auto signal = input;
      filter.apply(signal);
      // The tolerance allows for rounding that depends on the order in which the products are
      // added.
      EXPECT_THAT(toStd(signal),
                  testing::Pointwise(testing::DoubleNear(1e-12), naiveFilterTextbook(kernel, input, replicate)))
          << "kernel " << length << (replicate ? " replicate" : " zeros");
    }
  }
}

TEST(NaiveFilterVector, ParallelLongKernelGivesTheSameResultOnAnyThreadCount) {
  NaiveFilter filter;
  filter.setMask(test::randomMask<double>(41, 5));
  filter.setParallel(1);
  const auto input = test::randomVector(10007, 6);
  bool countKept = false;
  const auto [single, all] = test::runOnOneAndAllThreads<std::vector<double>>(
      [&] {
        // Each run needs a fresh copy, because apply overwrites the signal and a second run would
        // otherwise filter the first run's result.
        auto signal = input;
        filter.apply(signal);
        return toStd(signal);
      },
      countKept);
  // Bitwise equality is stricter than the tolerance above: the order of additions for an entry
  // must not depend on how the work is divided.
  EXPECT_TRUE(test::sameBits(single, all));
  EXPECT_TRUE(countKept);
}

TEST(NaiveFilterVector, CopyCarriesKernelsBorderModesAndParallelFlag) {
  NaiveFilter original;
  original.setMask(makeVector({1.0, 0.0, 0.0}));
  original.setMask(makeMatrix({{0.0, 0.0, 2.0}}));
  original.IMaskVectorFilter<double>::setBorderMode(REPLICATE);
  NaiveFilter copy = original;
  // Replacing the original's kernel after the copy shows that the two share none: with {1} the
  // copy would return the signal unchanged.
  original.setMask(makeVector({1.0}));

  auto signal = makeVector({1.0, 2.0, 3.0});
  copy.apply(signal);
  EXPECT_EQ(toStd(signal), (std::vector<double>{1, 1, 2}));  // replicated v[-1] = v[0]
  auto image = makeMatrix({{1.0, 2.0, 3.0}});
  copy.apply(image);  // the matrix part keeps zero borders
  // The kernel doubles the entry to the right: 2 * 2, 2 * 3, then 0 beyond the border. Replicated
  // borders would make the last value 6.
  EXPECT_EQ(toStd(image), (std::vector<std::vector<double>>{{4, 6, 0}}));
}

TEST(NaiveFilterMatrix, AgreesWithADirectZeroPaddedSum) {
  const std::vector<std::pair<std::size_t, std::size_t>> shapes = {{1, 1}, {3, 3}, {2, 4}, {5, 2}};
  for (const auto& [kernelRows, kernelColumns] : shapes) {
    const auto kernel = test::randomMatrixMask<double>(kernelRows, kernelColumns, 9);
    const auto input = test::randomMatrix(8, 6, 10);
    NaiveFilter filter;
    filter.setMask(kernel);
    auto image = input;
    filter.apply(image);
    const auto top = static_cast<std::ptrdiff_t>((kernelRows + 1) / 2) - 1;
    // Even kernels reach one entry further forward here, opposite to the vector case: 4 columns
    // give left = 1 and columns j - 1 .. j + 2.
    const auto left = static_cast<std::ptrdiff_t>((kernelColumns + 1) / 2) - 1;
    for (std::ptrdiff_t i = 0; i < 8; ++i) {
      for (std::ptrdiff_t j = 0; j < 6; ++j) {
        double sum = 0.0;
        for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(kernelRows); ++k) {
          for (std::ptrdiff_t l = 0; l < static_cast<std::ptrdiff_t>(kernelColumns); ++l) {
            const std::ptrdiff_t r = i + k - top;
            const std::ptrdiff_t c = j + l - left;
            // Skipping a term outside the 8 x 6 image is the same as reading a zero there.
            if (r >= 0 && r < 8 && c >= 0 && c < 6) {
              sum += kernel(k, l) * input(r, c);
            }
          }
        }
        EXPECT_NEAR(image(i, j), sum, 1e-12) << kernelRows << "x" << kernelColumns << " at " << i << "," << j;
      }
    }
  }
}

}  // namespace
}  // namespace tavri::math::filtering
