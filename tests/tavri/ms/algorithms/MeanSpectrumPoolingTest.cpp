/*
 * Checks that the mean, variance and maximum of several groups of spectra can be pooled into the
 * statistics of all spectra together. CommonMeanSpectrum collects finished parts through add and
 * pools them in calculate. The free functions instead add parts or single spectra to three vectors
 * owned by the caller, which start at zero; finishPooling then turns the sums into mean and
 * variance and has to come after the last addition. The last test compares the pooled result with
 * a direct computation over all spectra.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/algorithms/CommonMeanSpectrum.h"
#include "tavri/ms/algorithms/meanSpectrumPooling.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"

namespace tavri::ms::algorithms {
namespace {

using test::spectrum;
using Vector = boost::numeric::ublas::vector<double>;


// The three vectors need equal lengths, or the MeanSpectrumData constructor throws.
std::shared_ptr<MeanSpectrumData> part(const std::vector<double>& mean, const std::vector<double>& variance,
                                       const std::vector<double>& skyline, std::uint64_t count) {
  return std::make_shared<MeanSpectrumData>(spectrum(mean), spectrum(variance), spectrum(skyline),
                                            count);
}

TEST(CommonMeanSpectrum, PoolsTwoRegionsExactly) {
  // The argument is the number of bins that every added part must have.
  CommonMeanSpectrum common(2);
  common.add(part({1, 1}, {0, 0}, {1, 3}, 3));
  common.add(part({2, 2}, {0, 0}, {2, 2}, 5));
  const auto pooled = common.calculate();
  // Mean (3 * 1 + 5 * 2) / 8; sums of squares 3 and 20: 23 / 7 - 8 / 7 * 1.625².
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(pooled->getIntensities()(i), 1.625);
    // 3.2857143 - 3.0178571 = 0.2678571, which is the variance of three ones and five twos with
    // the divisor 8 - 1 = 7.
    EXPECT_NEAR(pooled->getVariances()(i), 0.2678571, 1e-7);
  }
  // The skyline takes the larger value in each bin, whatever the counts: 2 from the second part,
  // then 3 from the first.
  EXPECT_EQ(pooled->getSkyline()(0), 2.0);
  EXPECT_EQ(pooled->getSkyline()(1), 3.0);
  EXPECT_EQ(pooled->getCount(), 8U);
  EXPECT_DOUBLE_EQ(common.calculate()->getIntensities()(0), 1.625) << "a second call gives the same";
}

TEST(CommonMeanSpectrum, ASingleRegionReproducesItsStatistics) {
  CommonMeanSpectrum common(2);
  // The sum of squares can be regained from a part as variance * (n - 1) + n * mean². In the
  // second bin that is 3 * 3 + 4 * 4 = 25, and 25 / 3 - 4 / 3 * 4 gives the variance 3 again.
  common.add(part({1, 2}, {0.5, 3}, {4, 9}, 4));
  const auto pooled = common.calculate();
  EXPECT_DOUBLE_EQ(pooled->getIntensities()(0), 1.0);
  EXPECT_DOUBLE_EQ(pooled->getIntensities()(1), 2.0);
  EXPECT_NEAR(pooled->getVariances()(0), 0.5, 1e-12);
  EXPECT_NEAR(pooled->getVariances()(1), 3.0, 1e-12);
}

TEST(CommonMeanSpectrum, ASingleSpotRegionAddsItsSquaredMean) {
  // Spectra 2 | 1, 1, 1: mean 1.25, variance (0.5625 + 3 * 0.0625) / 3.
  CommonMeanSpectrum common(1);
  // With a count of 1 the variance part vanishes and the squared mean, 4, is all the region adds.
  // Together with 3 from the other region: 7 / 3 - 4 / 3 * 1.25² = 0.25.
  common.add(part({2}, {0}, {2}, 1));
  common.add(part({1}, {0}, {1}, 3));
  const auto pooled = common.calculate();
  EXPECT_DOUBLE_EQ(pooled->getIntensities()(0), 1.25);
  EXPECT_NEAR(pooled->getVariances()(0), 0.25, 1e-12);

  CommonMeanSpectrum one(1);
  one.add(part({2}, {0}, {2}, 1));
  // The divisor n - 1 would be 0 here, so the result has to be a plain zero.
  EXPECT_EQ(one.calculate()->getVariances()(0), 0.0) << "one spectrum has no spread";
}

TEST(CommonMeanSpectrum, RefusesMissingAndMisfitParts) {
  CommonMeanSpectrum common(5);
  EXPECT_THAT([&] { common.calculate(); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("There is no mean spectrum data provided.")));
  EXPECT_THAT([&] { common.add(nullptr); },
              testing::ThrowsMessage<std::runtime_error>(testing::AllOf(
                  testing::StartsWith("tavri/ms/algorithms/CommonMeanSpectrum.cpp:"),
                  testing::HasSubstr(": Object data is null.-- Tavri lib backtrace:"))));
  // The part is consistent in itself; its four bins just do not fit the five of the pool.
  EXPECT_THAT([&] { common.add(part({1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, 2)); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(
                  ": Input data has not expected size: (4 != 5) (data->size() == intensities_.size())-- Tavri")));
  // This is thrown while the part is being built, before any pool is involved.
  EXPECT_THAT([] { part({1, 1}, {0, 0}, {1}, 2); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(
                  ": Require equal-sized vector data. (ints.size() == variance.size() && "
                  "variance.size() == skyline.size())")));
}

TEST(MeanSpectrumPooling, ASpotWithoutIntensityCountsAsZeros) {
  // Spectra (2, 4) / 2 and (5, 5) / 0: the values 1, 0 and 2, 0.
  Vector sum(2, 0.0), squares(2, 0.0), skyline(2, 0.0);
  const std::vector<float> normal{2, 4};
  const std::vector<float> empty{5, 5};
  addPooledSpectrum(normal.data(), 2, 2.0, sum, squares, skyline);
  // A factor of 0 must not be divided by. The spectrum adds nothing to the sums, and its values of
  // 5 do not reach the skyline.
  addPooledSpectrum(empty.data(), 2, 0.0, sum, squares, skyline);
  // The count includes the empty spectrum. The sums 1 and 2 become the means 0.5 and 1, and the
  // squares 1 and 4 become 1 - 2 * 0.5² = 0.5 and 4 - 2 * 1² = 2.
  finishPooling(2, sum, squares);
  EXPECT_DOUBLE_EQ(sum(0), 0.5);
  EXPECT_DOUBLE_EQ(sum(1), 1.0);
  EXPECT_DOUBLE_EQ(squares(0), 0.5);
  EXPECT_DOUBLE_EQ(squares(1), 2.0);
  EXPECT_EQ(skyline(1), 2.0);
}

TEST(MeanSpectrumPooling, StoredPartsAndSingleSpectraGiveTheTextbookStatistics) {
  std::mt19937 engine(17);
  std::uniform_real_distribution<float> value(0.0F, 50.0F);
  std::uniform_real_distribution<double> factor(0.5, 2.0);
  const std::size_t bins = 6;
  const std::size_t spots = 9;
  std::vector<std::vector<double>> normalised(spots, std::vector<double>(bins));
  std::vector<std::vector<float>> raw(spots, std::vector<float>(bins));
  std::vector<double> factors(spots);
  for (std::size_t s = 0; s < spots; ++s) {
    factors[s] = factor(engine);
    for (std::size_t b = 0; b < bins; ++b) {
      raw[s][b] = value(engine);
      normalised[s][b] = static_cast<double>(raw[s][b]) / factors[s];
    }
  }
  // Textbook two-pass statistics of one set of spectra.
  const auto statistics = [&](std::size_t first, std::size_t end) {
    // Starting the maximum at zero works because the random intensities and factors are not
    // negative.
    Vector mean(bins, 0.0), variance(bins, 0.0), maximum(bins, 0.0);
    // The range excludes end and needs at least two spectra, since the variance divides by n - 1.
    const auto n = static_cast<double>(end - first);
    for (std::size_t b = 0; b < bins; ++b) {
      for (std::size_t s = first; s < end; ++s) {
        mean(b) += normalised[s][b] / n;
        maximum(b) = std::max(maximum(b), normalised[s][b]);
      }
      // A second loop, because the deviations need the finished mean of the bin.
      for (std::size_t s = first; s < end; ++s) {
        variance(b) += (normalised[s][b] - mean(b)) * (normalised[s][b] - mean(b)) / (n - 1);
      }
    }
    return std::make_shared<MeanSpectrumData>(mean, variance, maximum, end - first);
  };
  // Spots 0-3 and 4-5 as stored parts, spots 6-8 read one by one.
  Vector sum(bins, 0.0), squares(bins, 0.0), skyline(bins, 0.0);
  addPooledPart(*statistics(0, 4), sum, squares, skyline);
  addPooledPart(*statistics(4, 6), sum, squares, skyline);
  for (std::size_t s = 6; s < spots; ++s) {
    addPooledSpectrum(raw[s].data(), bins, factors[s], sum, squares, skyline);
  }
  // The total is 4 + 2 + 3 = 9 spectra, counting those inside the stored parts.
  finishPooling(spots, sum, squares);
  const auto all = statistics(0, spots);
  for (std::size_t b = 0; b < bins; ++b) {
    EXPECT_NEAR(sum(b), all->getIntensities()(b), 1e-9);
    EXPECT_NEAR(squares(b), all->getVariances()(b), 1e-9);
    // A maximum picks one of the values without any arithmetic on it, so it has to match exactly,
    // unlike the sums.
    EXPECT_EQ(skyline(b), all->getSkyline()(b));
  }
}

}  // namespace
}  // namespace tavri::ms::algorithms
