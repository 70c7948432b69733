/*
 * Checks the resolution trees built from spectra and the queries that walk them: lines, sticks,
 * deviation bands, y ranges and nearest points. Each test builds a tree from short m/z and
 * intensity lists, runs a query on its root and compares the result with values worked out by hand
 * or by a plain scan. Drawing queries write into a RecordingPath, whose list of calls is compared
 * exactly, order included. Nearest-point tests pass one search object through two passes, the
 * column pass first, so that the second starts from the best distance already found.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/graphics/ResolutionTreeQueries.h"
#include "tavri/graphics/SpectrumResolutionTreeBuilder.h"

namespace tavri::graphics {
namespace {

using Vector = boost::numeric::ublas::vector<double>;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// The pair (largest, -largest) is the y range when no node contributes. Its minimum lies above its
// maximum, so it cannot be mistaken for a range taken from data.
constexpr double largest = std::numeric_limits<double>::max();

Vector toVector(const std::vector<double>& values) {
  Vector v(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) v[i] = values[i];
  return v;
}

// One recorded path call: 'M' for moveTo, 'L' for lineTo.
struct PathCall {
  char op;
  double x;
  float y;
  // NaN never equals itself, so two NaN heights are matched explicitly. The other comparisons are
  // exact, which is why the expected coordinates are values such as 3.5 that floating point holds
  // without rounding.
  bool operator==(const PathCall& o) const {
    return op == o.op && x == o.x && (y == o.y || (std::isnan(y) && std::isnan(o.y)));
  }
};
// Lets a failed comparison print calls in readable form, as in L(5.5, 8).
std::ostream& operator<<(std::ostream& out, const PathCall& c) { return out << c.op << "(" << c.x << ", " << c.y << ")"; }

// Stands in for a real drawing path and keeps each call in order. The element count equals the
// number of calls so far, so an unused path reports 0.
class RecordingPath : public Path {
public:
  void moveTo(double x, float y) override { calls.push_back({'M', x, y}); }
  void lineTo(double x, float y) override { calls.push_back({'L', x, y}); }
  int elementCount() const override { return static_cast<int>(calls.size()); }
  std::vector<PathCall> calls;
};

struct LineCase {
  const char* name;
  std::vector<double> mz;
  std::vector<double> intensities;
  double xFrom;
  double xTo;
  // Number of pixels spread over xFrom to xTo; a range of 7 on 2 pixels makes one pixel 3.5 wide.
  std::uint64_t pixels;
  std::vector<PathCall> line;
  // Expected minimum and maximum, in that order.
  std::pair<double, double> yRange;
};

class SpectrumTreeLine : public testing::TestWithParam<LineCase> {};

TEST_P(SpectrumTreeLine, DrawsAndRangesAsDerivedByHand) {
  const LineCase& c = GetParam();
  const auto tree = buildSpectrumResolutionTree(toVector(c.mz), toVector(c.intensities));
  RecordingPath path;
  emitLine(tree.root(), c.xFrom, c.xTo, c.pixels, path);
  EXPECT_THAT(path.calls, testing::ElementsAreArray(c.line));
  // The y range takes no pixel count, so cases that differ only in pixels must agree: the samples
  // of eightY give (1, 8) at 2 pixels and at 0.
  EXPECT_EQ(collectYRange(tree.root(), c.xFrom, c.xTo), c.yRange);
}

// Samples 0..7 at m/z 0..7 for the coarse cases: the root splits at 4, its left half at 2.
const std::vector<double> eightMz{0, 1, 2, 3, 4, 5, 6, 7};
// With two pixels these heights become three strokes at the node centres: 0 to 5 at 1, 1 to 4 at
// 3, and 2 to 8 at 5.5.
const std::vector<double> eightY{0, 5, 1, 4, 2, 8, 3, 6};

// A drawn line opens with a moveTo and a lineTo to the same point, so the first point appears
// twice in each expected line that is not empty. A stroke then adds its minimum and maximum at one
// x, and the line runs on to the next node without lifting.
INSTANTIATE_TEST_SUITE_P(
    Tree, SpectrumTreeLine,
    testing::Values(
        // One node 0/0/0, inside the range: a point at the origin.
        LineCase{"EmptySpectrumDrawsOrigin", {}, {}, -1, 1, 100, {{'M', 0, 0}, {'L', 0, 0}}, {0, 0}},
        LineCase{"EmptySpectrumOutsideRange", {}, {}, 1, 2, 100, {}, {largest, -largest}},
        // Leaves at 1, 2, 3; the NaN at 2 is drawn as 0. The root covers [1, 3], strictly inside.
        LineCase{"NanDrawnAsZero", {1, 2, 3}, {4, nan, 6}, 0, 4, 1000,
                 {{'M', 1, 4}, {'L', 1, 4}, {'L', 2, 0}, {'L', 3, 6}}, {0, 6}},
        LineCase{"RangeOutsideData", {1, 2, 3}, {1, 2, 3}, 10, 20, 1000, {}, {largest, -largest}},
        // Pixel 3.5 wide: [0, 2] and [2, 4] (width 2) and [4, 7] (width 3) are strokes. The y range
        // leaves out the leaf at 0 (half outside) and the leaf at 7: min 1 of [2, 4], max 8 of [4, 6].
        LineCase{"CoarsePixelsDrawMinMaxStrokes", eightMz, eightY, 0, 7, 2,
                 {{'M', 1, 0}, {'L', 1, 0}, {'L', 1, 5}, {'L', 3, 1}, {'L', 3, 4}, {'L', 5.5, 2}, {'L', 5.5, 8}},
                 {1, 8}},
        // Only the root, a stroke over everything at its centre 3.5.
        LineCase{"NoPixelsDrawRootOnly", eightMz, eightY, 0, 7, 0, {{'M', 3.5, 0}, {'L', 3.5, 0}, {'L', 3.5, 8}},
                 {1, 8}},
        // Wide enough for every sample: the polyline through all of them.
        LineCase{"FinePixelsDrawEverySample", {10, 20, 30}, {1, 3, 2}, 0, 40, 400,
                 {{'M', 10, 1}, {'L', 10, 1}, {'L', 20, 3}, {'L', 30, 2}}, {1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpectrumTree, EqualSplitWidensTheChildToTheWholeRange) {
  // m/z [5, 5, 5, 7]: the split value 5 equals the start, so the left child covers [5, 7].
  const auto tree = buildSpectrumResolutionTree(toVector({5, 5, 5, 7}), toVector({1, 2, 3, 4}));
  const auto& root = tree.root();
  ASSERT_FALSE(root.isLeaf());
  // A node stores its centre and its extent: (5 + 7) / 2 = 6 and 7 - 5 = 2.
  EXPECT_EQ(root.x, 6);
  EXPECT_EQ(root.width, 2);
  EXPECT_EQ(root.left()->x, 6);
  EXPECT_EQ(root.left()->width, 2);
  // The right child runs from the split value 5 to the end at 7, so its centre is 6 too and both
  // children overlap completely.
  EXPECT_EQ(root.right()->x, 6);
  // The overlap does not affect the extremes, which come from the four samples 1 to 4.
  EXPECT_EQ(root.data.min, 1);
  EXPECT_EQ(root.data.max, 4);
}

// Even without samples the tree has a root, filled with zeros, so callers can use root() without
// asking first. A single sample gives a leaf of width 0 placed at its own m/z.
TEST(SpectrumTree, EmptyAndSingleSampleAreLeaves) {
  const auto empty = buildSpectrumResolutionTree(Vector(), Vector());
  EXPECT_TRUE(empty.root().isLeaf());
  EXPECT_EQ(empty.nodeCount(), 1u);
  EXPECT_EQ(empty.root().x, 0);
  EXPECT_EQ(empty.root().width, 0);
  EXPECT_EQ(empty.root().data.min, 0);
  EXPECT_EQ(empty.root().data.max, 0);
  const auto one = buildSpectrumResolutionTree(toVector({512.5}), toVector({7}));
  EXPECT_TRUE(one.root().isLeaf());
  EXPECT_EQ(one.root().x, 512.5);
  EXPECT_EQ(one.root().width, 0);
  EXPECT_EQ(one.root().data.max, 7);
}

TEST(SpectrumTree, UnequalLengthsRaiseTheLibraryAssertion) {
  // The expected text contains the place of the assertion in the builder's source, so moving the
  // assertion there changes the message and this string has to follow.
  EXPECT_THAT([] { buildSpectrumResolutionTree(toVector({1, 2, 3}), toVector({1, 2})); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(
                  "tavri/graphics/SpectrumResolutionTreeBuilder.cpp:63: Intensity and Massaxis vector need to "
                  "have the same size. (x.size() == y.size())")));
}

TEST(SpectrumTree, SticksRunFromTheBaseLevel) {
  const auto tree = buildSpectrumResolutionTree(toVector({1, 2}), toVector({3, -1}));
  RecordingPath path;
  emitSticks(tree.root(), 0, 3, 300, 0.5f, path);
  // Each stick has its own moveTo and is drawn upwards from its lower end. The sample 3 lies above
  // the base 0.5 and starts at the base; the sample -1 lies below it and ends there.
  EXPECT_THAT(path.calls, testing::ElementsAre(PathCall{'M', 1, 0.5f}, PathCall{'L', 1, 3}, PathCall{'M', 2, -1},
                                               PathCall{'L', 2, 0.5f}));
}

TEST(MeanSpectrumTree, BandRunsAlongUpperThenBackAlongLower) {
  // Standard deviations 1, 2, 3 around the means 1, 2, 3.
  const auto tree = buildMeanSpectrumResolutionTree(toVector({1, 2, 3}), toVector({1, 2, 3}), toVector({1, 4, 9}));
  RecordingPath band;
  emitDeviationBand(tree.root(), 0, 4, 400, band);
  // The upper edge is mean plus deviation, 2, 4 and 6 from left to right; the lower edge is mean
  // minus deviation, 0 at each sample, walked from right to left. The six points thus go around
  // one area, and the first point is not doubled as it is in emitLine.
  EXPECT_THAT(band.calls, testing::ElementsAre(PathCall{'M', 1, 2}, PathCall{'L', 2, 4}, PathCall{'L', 3, 6},
                                               PathCall{'L', 3, 0}, PathCall{'L', 2, 0}, PathCall{'L', 1, 0}));
  // The root spans both edges of the band: the lowest lower value is 1 - 1 = 0 and the highest
  // upper value is 3 + 3 = 6.
  EXPECT_EQ(tree.root().data.lowerDeviation, 0);
  EXPECT_EQ(tree.root().data.upperDeviation, 6);
}

// Missing or mismatched variances: the mean line is drawn and the band has zero width at 0.
struct MissingVariancesCase {
  const char* name;
  std::vector<double> variances;
};
class MeanWithoutVariances : public testing::TestWithParam<MissingVariancesCase> {};

TEST_P(MeanWithoutVariances, DrawsTheMeanLineWithAZeroBand) {
  const auto tree = buildMeanSpectrumResolutionTree(toVector({1, 2, 3}), toVector({4, 5, 6}),
                                                    toVector(GetParam().variances));
  RecordingPath line;
  emitLine(tree.root(), 0, 4, 400, line);
  EXPECT_THAT(line.calls, testing::ElementsAre(PathCall{'M', 1, 4}, PathCall{'L', 1, 4}, PathCall{'L', 2, 5},
                                               PathCall{'L', 3, 6}));
  RecordingPath band;
  emitDeviationBand(tree.root(), 0, 4, 400, band);
  // Three samples give three upper and three lower points. The count has to be asserted first,
  // since the loop below would pass on an empty path.
  ASSERT_EQ(band.calls.size(), 6u);
  for (const auto& call : band.calls) EXPECT_EQ(call.y, 0);
}

// The variance counts 0, 1 and 5 are all unequal to the three means, covering none, too few and
// too many.
INSTANTIATE_TEST_SUITE_P(Tree, MeanWithoutVariances,
                         testing::Values(MissingVariancesCase{"NoVariances", {}},
                                         MissingVariancesCase{"ShorterVariances", {1}},
                                         MissingVariancesCase{"LongerVariances", {1, 1, 1, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ZeroNodeCase {
  const char* name;
  std::vector<double> mz;
  std::vector<double> means;
};
class MeanZeroNode : public testing::TestWithParam<ZeroNodeCase> {};

// A mean list of the wrong length is answered with a single zero node here, whereas
// buildSpectrumResolutionTree throws on unequal lengths.
TEST_P(MeanZeroNode, GivesOneZeroNode) {
  const auto tree = buildMeanSpectrumResolutionTree(toVector(GetParam().mz), toVector(GetParam().means), toVector({1, 1}));
  EXPECT_EQ(tree.nodeCount(), 1u);
  const auto& root = tree.root();
  EXPECT_EQ(root.x, 0);
  EXPECT_EQ(root.width, 0);
  EXPECT_EQ(root.data.min, 0);
  EXPECT_EQ(root.data.max, 0);
}

// In the second case the two variances match the two m/z values, so only the length of the means
// is out of step.
INSTANTIATE_TEST_SUITE_P(Tree, MeanZeroNode,
                         testing::Values(ZeroNodeCase{"EmptyAxis", {}, {}}, ZeroNodeCase{"MeansOfOtherLength", {1, 2}, {1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeanSpectrumTree, NanMeanStaysOnlyThroughTheLeftOperand) {
  // Root min = left.min unless left.min > right.min: NaN on the left wins, on the right loses.
  const auto left = buildMeanSpectrumResolutionTree(toVector({1, 2}), toVector({nan, 3}), toVector({0, 0}));
  // NaN > 3 is false, so the left value is kept although the right one is a real number.
  EXPECT_TRUE(std::isnan(left.root().data.min));
  const auto right = buildMeanSpectrumResolutionTree(toVector({1, 2}), toVector({3, nan}), toVector({0, 0}));
  // 3 > NaN is false as well, so 3 is kept. Writing the comparison the other way round would
  // change which side wins.
  EXPECT_EQ(right.root().data.min, 3);
  EXPECT_EQ(right.root().data.max, 3);
}

TEST(NearestPointSearch, PrunedPassFindsACloserSampleBesideTheColumn) {
  // Pixels: x * 10, y as is. The query sits on the sample at m/z 0 (intensity 100, far above);
  // the sample at m/z 1 lies 10 pixels aside and 10 pixels below, 20 in all.
  const auto tree = buildSpectrumResolutionTree(toVector({0, 1, 2}), toVector({100, 10, 50}));
  NearestPointSearch search;
  // The query is given in pixels, and dataToPixel maps samples into the same space; both must be
  // set before the first pass.
  search.query = {0, 0};
  search.dataToPixel = [](const Point& p) { return Point{p.x * 10, p.y}; };
  findNearestInColumn(tree.root(), search);
  // Distance is the horizontal plus the vertical pixel offset. The column pass sees the sample
  // right at the query's x, 0 + 100 = 100.
  EXPECT_EQ(search.bestDistance, 100);
  findNearestPruned(tree.root(), search);
  // The first result is only an upper bound. The sample at m/z 2 would give 20 + 50 = 70, so the
  // one at m/z 1 wins with 10 + 10 = 20.
  EXPECT_EQ(search.bestDistance, 20);
  // The winner is kept in both spaces: m/z 1 in the data and x = 10 in pixels.
  EXPECT_EQ(search.bestData.x, 1);
  EXPECT_EQ(search.bestData.y, 10);
  EXPECT_EQ(search.bestPixel.x, 10);
}

TEST(NearestPointSearch, BothPassesFindTheTrueNearestSampleOfDenseData) {
  // 400 oscillating samples, three to a pixel: the answer must equal a scan over all samples.
  std::vector<double> mz;
  std::vector<double> y;
  for (int i = 0; i < 400; ++i) {
    mz.push_back(i);
    // The sine stays within 10 to 190 and i % 7 adds at most 6, so neighbouring samples differ
    // strongly and a node's extremes say little about which sample is nearest.
    y.push_back(100 + 90 * std::sin(i * 1.7) + (i % 7));
  }
  const auto tree = buildSpectrumResolutionTree(toVector(mz), toVector(y));
  const auto toPixel = [](const Point& p) { return Point{p.x / 3, 300 - p.y}; };
  // The samples cover pixels 0 to 399 / 3 = 133. The queries run from -5 to 133.7, so they also
  // fall beside the data on both sides.
  for (double qx = -5; qx < 140; qx += 7.3) {
    for (double qy = 80; qy < 320; qy += 31) {
      double best = NearestPointSearch::noDistance;
      for (std::size_t i = 0; i < mz.size(); ++i) {
        // The height is rounded to float before it is mapped, and the result is compared exactly
        // below, so this rounding is part of the expected value.
        const Point p = toPixel({mz[i], static_cast<float>(y[i])});
        best = std::min(best, std::abs(p.x - qx) + std::abs(p.y - qy));
      }
      // A fresh search for each query; a best distance left over from another query would prune
      // nodes wrongly.
      NearestPointSearch search;
      search.query = {qx, qy};
      search.dataToPixel = toPixel;
      findNearestInColumn(tree.root(), search);
      findNearestPruned(tree.root(), search);
      EXPECT_EQ(search.bestDistance, best) << "query " << qx << ", " << qy;
    }
  }
}

TEST(NearestPointSearch, FarQueryStillFindsTheClosestSample) {
  // Nothing under the query's column; the second pass walks towards it: 499 + 1 beats 500 + 1.
  const auto tree = buildSpectrumResolutionTree(toVector({0, 1}), toVector({1, 1}));
  NearestPointSearch search;
  search.query = {500, 0};
  search.dataToPixel = [](const Point& p) { return p; };
  findNearestInColumn(tree.root(), search);
  // A pass that meets no sample leaves the starting marker in the distance and the pixel position.
  // The pruned pass must also work from that state, where there is no bound yet to prune with.
  EXPECT_EQ(search.bestDistance, NearestPointSearch::noDistance);
  EXPECT_EQ(search.bestPixel.x, NearestPointSearch::noDistance);
  findNearestPruned(tree.root(), search);
  EXPECT_EQ(search.bestDistance, 500);
  EXPECT_EQ(search.bestData.x, 1);
}

}  // namespace
}  // namespace tavri::graphics
