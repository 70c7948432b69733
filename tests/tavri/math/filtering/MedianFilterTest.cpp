/*
 * Checks MedianFilter on vectors, matrices and spot graphs, partly against small worked results
 * and partly against a brute-force reference. The filter overwrites its argument, so the reference
 * tests filter a copy and keep the input. The reference gathers the entries under the true mask
 * elements, with indices clamped to the border, and takes their sorted median. Results are
 * compared exactly, since a median is one of the values or the mean of two.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tavri/math/filtering/MedianFilter.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::filtering {
namespace {

using test::makeMatrix;
using test::makeVector;
using test::toStd;

// Maps an index outside 0 .. n - 1 to the nearest border entry: for n = 7, -2 becomes 0 and 9
// becomes 6. n must be at least 1, because std::clamp needs a lower bound that is not above the
// upper one.
std::ptrdiff_t medianFilterClamp(std::ptrdiff_t k, std::size_t n) {
  return std::clamp<std::ptrdiff_t>(k, 0, static_cast<std::ptrdiff_t>(n) - 1);
}

TEST(MedianFilterVector, ThreeElementMaskWithReplicatedBorders) {
  MedianFilter filter;
  filter.setMask(makeVector<bool>({true, true, true}));
  auto signal = makeVector({1.0, 9.0, 2.0, 8.0});
  filter.apply(signal);
  // The padded windows are (1, 1, 9), (1, 9, 2), (9, 2, 8) and (2, 8, 8).
  EXPECT_EQ(toStd(signal), (std::vector<double>{1, 2, 8, 8}));
}

TEST(MedianFilterVector, FreshFilterAndMaskWithoutTrueElementsLeaveTheSignal) {
  const auto input = test::randomVector(20, 3);
  MedianFilter fresh;
  auto signal = input;
  fresh.apply(signal);
  EXPECT_EQ(toStd(signal), toStd(input));

  MedianFilter none;
  none.setMask(makeVector<bool>({false, false, false}));
  none.apply(signal);
  EXPECT_EQ(toStd(signal), toStd(input));
}

TEST(MedianFilterVector, AgreesWithASortedMedianOverClampedWindows) {
  // Full masks (and all masks of up to 3 elements) slide a sorted window; seed 2 has many ties.
  for (const std::size_t maskLength : {1U, 2U, 3U, 4U, 7U, 21U, 201U}) {
    for (const std::uint32_t seed : {1U, 2U, 3U}) {
      const auto mask = maskLength <= 3 || seed != 1 ? boost::numeric::ublas::vector<bool>(maskLength, true)
                                                     : test::randomMask<bool>(maskLength, seed);
      const auto input = test::randomVector(1001, seed * 7 + maskLength, seed == 2);
      MedianFilter filter;
      filter.setMask(mask);
      auto signal = input;
      filter.apply(signal);
      // An even mask reaches one entry further back: entries i - L/2 .. i + L/2 - 1.
      const auto h = static_cast<std::ptrdiff_t>(maskLength / 2);
      for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(input.size()); ++i) {
        std::vector<double> window;
        for (std::size_t j = 0; j < maskLength; ++j) {
          if (mask(j)) {
            // With 4 mask elements h is 2, so entry 0 reads -2 .. 1, clamped to 0, 0, 0, 1: the
            // border value counts three times.
            window.push_back(input(medianFilterClamp(i + static_cast<std::ptrdiff_t>(j) - h, input.size())));
          }
        }
        const double expected = window.empty() ? input(i) : test::sortedMedian(window);
        EXPECT_EQ(signal(i), expected) << "mask " << maskLength << " at " << i;
      }
    }
  }
}

TEST(MedianFilterMatrix, AgreesWithASortedMedianOverClampedWindows) {
  const std::vector<std::pair<std::size_t, std::size_t>> shapes = {{1, 1}, {3, 3}, {2, 2}, {4, 3}, {1, 5}};
  for (const auto& [maskRows, maskColumns] : shapes) {
    const auto mask = test::randomMatrixMask<bool>(maskRows, maskColumns, 5 + static_cast<std::uint32_t>(maskRows));
    const auto input = test::randomMatrix(9, 7, 17);
    MedianFilter filter;
    filter.setMask(mask);
    auto image = input;
    filter.apply(image);
    // Window rows i - (ceil(mr / 2) - 1) ..., the same for columns.
    const auto top = static_cast<std::ptrdiff_t>((maskRows + 1) / 2) - 1;
    // For even sizes the extra row or column lies ahead, unlike in the vector case: 4 rows give
    // top = 1 and rows i - 1 .. i + 2, 2 columns give left = 0 and columns j and j + 1.
    const auto left = static_cast<std::ptrdiff_t>((maskColumns + 1) / 2) - 1;
    for (std::ptrdiff_t i = 0; i < 9; ++i) {
      for (std::ptrdiff_t j = 0; j < 7; ++j) {
        std::vector<double> window;
        for (std::size_t k = 0; k < maskRows; ++k) {
          for (std::size_t l = 0; l < maskColumns; ++l) {
            if (mask(k, l)) {
              window.push_back(input(medianFilterClamp(i + static_cast<std::ptrdiff_t>(k) - top, 9),
                                     medianFilterClamp(j + static_cast<std::ptrdiff_t>(l) - left, 7)));
            }
          }
        }
        const double expected = window.empty() ? input(i, j) : test::sortedMedian(window);
        EXPECT_EQ(image(i, j), expected) << maskRows << "x" << maskColumns << " at " << i << "," << j;
      }
    }
  }
}

TEST(MedianFilterMatrix, MasksOfVectorsAndMatricesAreIndependent) {
  MedianFilter filter;
  filter.setMask(makeVector<bool>({true, true, true}));
  auto image = makeMatrix({{1.0, 9.0, 2.0}});
  filter.apply(image);  // still the one-element matrix mask
  EXPECT_EQ(toStd(image), (std::vector<std::vector<double>>{{1, 9, 2}}));
  // The image still holds its first values here; the windows are now (1, 1, 9), (1, 9, 2) and (9,
  // 2, 2).
  filter.setMask(makeMatrix<bool>({{true, true, true}}));
  filter.apply(image);
  EXPECT_EQ(toStd(image), (std::vector<std::vector<double>>{{1, 2, 2}}));
}

TEST(MedianFilterGraph, TakesTheMedianOfEachSpotAndItsNeighboursPerChannel) {
  SpotGraph graph;
  graph.values = {makeVector({10.0, 0.0}), makeVector({1.0, 5.0}), makeVector({2.0, 6.0}),
                  makeVector({3.0, 7.0})};
  // The lists are not symmetric: spot 0 lists spots 1 to 3, spot 1 lists spot 0, and spots 2 and 3
  // list nothing and so keep their own values.
  graph.neighbours = {{{1, 1.0, {}}, {2, 1.0, {}}, {3, 2.0, {}}}, {{0, 1.0, {}}}, {}, {}};
  MedianFilter().apply(graph);
  EXPECT_EQ(toStd(graph.values[0]), (std::vector<double>{2.5, 5.5}));  // of (10, 1, 2, 3) and (0, 5, 6, 7)
  // Medians of (1, 10) and (5, 0); reading the already filtered spot 0 would give 1.75 in the
  // first channel.
  EXPECT_EQ(toStd(graph.values[1]), (std::vector<double>{5.5, 2.5}));  // from the unfiltered spot 0
  EXPECT_EQ(toStd(graph.values[2]), (std::vector<double>{2.0, 6.0}));
}

}  // namespace
}  // namespace tavri::math::filtering
