/*
 * Compares the moving maximum and minimum filters with a direct scan of every window, bit for bit.
 * The signals mix ties, zeros of both signs and NaN, so the comparison also fixes which of several
 * equal values wins. Full masks, masks with holes and lengths beyond the signal are covered. A
 * last test runs openings on one and on all threads and requires identical output.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tavri/math/filtering/BorderMode.h"
#include "tavri/math/morphology/Dilatation.h"
#include "tavri/math/morphology/Erosion.h"
#include "tavri/math/morphology/ExtremumFilter.h"
#include "tavri/math/morphology/Opening.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::morphology {
namespace {

using filtering::test::toStd;
using Vector = boost::numeric::ublas::vector<double>;

// Textbook moving extremum over clamped windows: std::max keeps the earlier of equal values
// and ignores a later value that is not a number.
std::vector<double> extremumTextbook(const Vector& x, const boost::numeric::ublas::vector<bool>& mask, bool maximum) {
  // Signed sizes keep i + j - h valid when the window starts before the signal.
  const auto n = static_cast<std::ptrdiff_t>(x.size());
  const auto h = static_cast<std::ptrdiff_t>(mask.size() / 2);
  std::vector<double> out(x.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    // The largest finite magnitude is what remains when the mask has no true element or the window
    // holds nothing but NaN.
    double running = maximum ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    for (std::ptrdiff_t j = 0; j < static_cast<std::ptrdiff_t>(mask.size()); ++j) {
      if (mask(j)) {
        const double value = x(std::clamp<std::ptrdiff_t>(i + j - h, 0, n - 1));
        // The running value must be the first argument: std::max(1.0, NaN) returns 1.0, while
        // std::max(NaN, 1.0) returns NaN. The order also keeps the earlier of -0.0 and 0.0.
        running = maximum ? std::max(running, value) : std::min(running, value);
      }
    }
    out[i] = running;
  }
  return out;
}

Vector extremumTestSignal(std::size_t n, std::uint32_t seed) {
  // Few levels with zeros of both signs and a sprinkling of NaN: ties and skipped values.
  Vector x = filtering::test::randomVector(n, seed, true);
  // Seed 78 gives 78 % 7 = 1, so NaN falls on 1, 14, 27 and so on.
  for (std::size_t i = seed % 7; i < n; i += 13) {
    x(i) = std::nan("");
  }
  return x;
}

TEST(ExtremumFilter, AllTrueMasksGiveBitIdenticalResultsToTheStraightScan) {
  // Lengths up to 201 meet signals as short as 1, where most of the window reads clamped border
  // values.
  for (const std::size_t length : {1U, 3U, 5U, 7U, 21U, 129U, 201U}) {
    for (const std::size_t n : {1U, 4U, 33U, 1000U, 4099U}) {
      const Vector input = extremumTestSignal(n, static_cast<std::uint32_t>(length * 31 + n));
      const boost::numeric::ublas::vector<bool> mask(length, true);
      for (const bool maximum : {true, false}) {
        Vector out = input;
        if (maximum) {
          maximumFilter(out, mask, filtering::REPLICATE);
        } else {
          minimumFilter(out, mask, filtering::REPLICATE);
        }
        // Comparing bits tells -0.0 from 0.0, which == would accept as equal.
        EXPECT_TRUE(filtering::test::sameBits(toStd(out), extremumTextbook(input, mask, maximum)))
            << "length " << length << " n " << n << (maximum ? " max" : " min");
      }
    }
  }
}

TEST(ExtremumFilter, SparseMasksAgreeWithTheStraightScan) {
  for (const std::size_t length : {3U, 9U, 131U}) {
    const auto mask = filtering::test::randomMask<bool>(length, 77);
    const Vector input = extremumTestSignal(500, 78);
    Vector out = input;
    maximumFilter(out, mask, filtering::REPLICATE);
    EXPECT_TRUE(filtering::test::sameBits(toStd(out), extremumTextbook(input, mask, true))) << length;
  }
}

TEST(ExtremumFilter, ResultsDoNotDependOnTheThreadCount) {
  // Each case is large enough for its loop to go parallel: the block pass over 3 * 10^6
  // entries, the straight scan over 2 * 10^7 entry visits, the image over 10^7 pixel visits.
  const Vector longSignal = filtering::test::randomVector(3000017, 5, true);
  const Vector signal = filtering::test::randomVector(100003, 6, true);
  const auto image = filtering::test::randomMatrix(1100, 1000, 7, true);
  // A single false element is enough to send this mask to the straight scan: 200 true elements
  // times 100003 entries give the 2 * 10^7 visits.
  boost::numeric::ublas::vector<bool> holed(201, true);
  holed(0) = false;
  Opening full;
  full.setMask(boost::numeric::ublas::vector<bool>(201, true));
  Opening sparse;
  sparse.setMask(holed);
  // The two overloads serve different data: the vector below is opened with the holed mask, the
  // image with this 3 x 3 one.
  sparse.setMask(boost::numeric::ublas::matrix<bool>(3, 3, true));
  // Starts as false, so the last check fails unless the helper sets it.
  bool countKept = false;
  const auto [single, all] = filtering::test::runOnOneAndAllThreads<std::vector<double>>(
      [&] {
        // Filters work in place and this function runs more than once, so each run needs fresh
        // copies.
        Vector a = longSignal;
        full.apply(a);
        Vector b = signal;
        sparse.apply(b);
        boost::numeric::ublas::matrix<double> m = image;
        sparse.apply(m);
        std::vector<double> out = toStd(a);
        out.insert(out.end(), b.begin(), b.end());
        out.insert(out.end(), m.data().begin(), m.data().end());
        return out;
      },
      countKept);
  EXPECT_TRUE(filtering::test::sameBits(single, all));
  EXPECT_TRUE(countKept);
}

}  // namespace
}  // namespace tavri::math::morphology
