/*
 * Checks the structure detection tool on small synthetic projects whose images are known per bin.
 * Helpers build 20 × 20 images (a half-bright block, its shuffled copy, noise of equal mean),
 * structureProject turns them into one spectrum per spot and writes them to a temporary file, and
 * runStructure runs the tool on chosen regions and hands back the scores and the threshold. The
 * tests then compare scores with each other rather than with fixed numbers: shape against noise,
 * two rasters against one, a wide window against its precomputed mean, one thread against several.
 * The last two cover refused input and cancelling, where no object may be created.
 */
#include <omp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/tools/ToolStructureDetection.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/tools/ToolsTestProject.h"

namespace tavri::ms::tools {
namespace {

using pipeline::IntervalProcessingMode;
using tavri::test::RecordingCallback;
using StructureImages = std::vector<std::vector<float>>;  // one image (one value per spot) per bin

constexpr std::uint64_t kStructureSide = 20;
constexpr std::uint64_t kStructureSpots = kStructureSide * kStructureSide;

// The left half bright (bright) and the right half dark (1) on a 20 × 20 raster.
std::vector<float> structureBlock(float bright) {
  // Spots run row by row, so k % 20 is the column: columns 0 to 9 are bright, 10 to 19 hold 1.
  std::vector<float> image(kStructureSpots);
  for (std::uint64_t k = 0; k < kStructureSpots; ++k) image[k] = k % kStructureSide < kStructureSide / 2 ? bright : 1;
  return image;
}

// The same values scattered at random: the same mean, no shape.
std::vector<float> structureShuffled(std::vector<float> image, std::uint32_t seed) {
  // The fixed seed makes the permutation repeat from run to run. The standard leaves the way
  // std::shuffle draws from the engine open, so expectations must not rest on one particular
  // arrangement.
  std::mt19937 engine(seed);
  std::shuffle(image.begin(), image.end(), engine);
  return image;
}

// Uniform noise with the mean of structureBlock(100), 50.5.
std::vector<float> structureNoise(std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> value(1, 100);
  std::vector<float> image(kStructureSpots);
  double sum = 0;
  for (float& v : image) {
    v = value(engine);
    sum += v;
  }
  // Shifts the drawn values so that their mean is that of the block, (200 · 100 + 200 · 1) / 400 =
  // 50.5, and a score difference cannot come from brightness. With a sum of 20,000 (mean 50) every
  // value rises by 0.5; single values may end slightly outside 1 to 100.
  for (float& v : image) v += static_cast<float>(50.5 - sum / kStructureSpots);
  return image;
}

// One raster per entry of `images`: raster r holds spots r · 400 … r · 400 + 399 in rows of 20,
// 50 apart, raster r shifted by 10,000 in x; bin b of spot k of raster r is images[r][b][k].
std::shared_ptr<IStorage> structureProject(const tavri::test::TempDir& dir, const std::vector<StructureImages>& images,
                                           double firstMz = 100) {
  // The axis length comes from the first raster alone, so `images` must not be empty and every
  // raster must bring the same number of bins. Bins lie 1 apart in m/z.
  std::vector<double> axis;
  for (std::size_t b = 0; b < images.front().size(); ++b) axis.push_back(firstMz + static_cast<double>(b));
  std::vector<std::vector<float>> spectra;
  std::vector<tavri::test::SpotPlace> places;
  std::vector<TransformMatrix> rasters;
  for (std::uint64_t r = 0; r < images.size(); ++r) {
    TransformMatrix pitch;
    pitch(0, 0) = 50;
    pitch(1, 1) = 50;
    // A raster spans 19 · 50 = 950 in x, so the shift of 10,000 keeps spots of different rasters
    // far from each other.
    pitch(0, 3) = 10000.0 * static_cast<double>(r);
    rasters.push_back(pitch);
    for (std::uint64_t k = 0; k < kStructureSpots; ++k) {
      std::vector<float> spectrum;
      // Turns the images around: the input is ordered by bin and then spot, while the project
      // wants one spectrum per spot, here value k of every image of raster r.
      for (const auto& image : images[r]) spectrum.push_back(image[k]);
      spectra.push_back(spectrum);
      // Raster, column and row; k = 45 becomes column 5 in row 2.
      places.push_back({r, k % kStructureSide, k / kStructureSide});
    }
  }
  // The file name is fixed, so two projects in one test need two directories.
  return tavri::test::buildProjectAt(dir.file("structure.tvl"), axis, spectra, places, rasters);
}

// Covers one whole raster by relying on the order in which structureProject adds spectra: raster 1
// owns spots 400 to 799.
std::shared_ptr<AbstractRegion> structureRegion(IStorage& storage, const std::string& name, std::uint64_t raster) {
  std::vector<std::uint64_t> spots;
  for (std::uint64_t k = 0; k < kStructureSpots; ++k) spots.push_back(raster * kStructureSpots + k);
  return test::addTestRegion(storage, name, spots);
}

// The defaults stand for a run that left no single result: no values and a threshold of -1.
struct StructureResult {
  std::vector<double> values;
  double threshold = -1;
};

// Runs the tool with its default number of levels over the given regions and unpacks the range it
// created. A failed run is reported here with the recorded errors but does not end the test.
StructureResult runStructure(const std::shared_ptr<IStorage>& storage,
                             const std::vector<std::shared_ptr<AbstractRegion>>& regions, double width,
                             IntervalProcessingMode mode = IntervalProcessingMode::MAXIMUM) {
  ToolStructureDetection tool(storage, storage->getSpectraGroups(), nullptr, regions, storage->getRegistration(),
                              Quantity(width, QuantityUnit::DALTON), mode, "Structure");
  RecordingCallback callback;
  EXPECT_TRUE(tool.run(callback)) << testing::PrintToString(callback.errors_);
  // Returning an empty result lets the caller's check of the value count fail instead of reading
  // an object that is not there.
  if (tool.getCreatedObjects().size() != 1) return {};
  const auto range = std::dynamic_pointer_cast<ThresholdMzRange>(tool.getCreatedObjects()[0]);
  return {range->getValues(), range->getThreshold()};
}

// A half-bright block scores above noise of the same mean, a flat image scores 0; the
// threshold is a tenth of the best score.
TEST(ToolStructureDetection, ShapesScoreAboveNoise) {
  tavri::test::TempDir dir;
  const auto block = structureBlock(100);
  // Bins 0, 1 and 2 in this order: shape, noise, constant 5. The width of 0.5 below is smaller
  // than the bin spacing of 1, so each bin is scored from its own image.
  const auto storage = structureProject(dir, {{block, structureNoise(1), std::vector<float>(kStructureSpots, 5)}});
  const StructureResult result = runStructure(storage, {structureRegion(*storage, "All", 0)}, 0.5);
  ASSERT_EQ(result.values.size(), 3U);
  EXPECT_GT(result.values[0], result.values[1]);
  EXPECT_GT(result.values[1], 0.0);
  EXPECT_EQ(result.values[2], 0.0);
  EXPECT_NEAR(result.threshold, 0.1 * result.values[0], 1e-6 * result.values[0]);  // values kept in single precision
}

// Raster 0 shows the block in bin 0, raster 1 in bin 1: with both regions every bin gets the
// larger of the two rasters' scores.
TEST(ToolStructureDetection, TwoRastersGiveTheLargerScore) {
  tavri::test::TempDir dir;
  const auto block = structureBlock(100);
  // Every noise image has its own seed, so no two rasters or bins share one by accident; bin 2 is
  // noise in both rasters.
  const auto storage = structureProject(dir, {{block, structureNoise(2), structureNoise(5)},
                                              {structureNoise(3), block, structureNoise(4)}});
  const auto first = structureRegion(*storage, "First", 0);
  const auto second = structureRegion(*storage, "Second", 1);
  const StructureResult both = runStructure(storage, {first, second}, 0.5);
  const StructureResult onlyFirst = runStructure(storage, {first}, 0.5);
  const StructureResult onlySecond = runStructure(storage, {second}, 0.5);
  ASSERT_EQ(both.values.size(), 3U);
  for (std::size_t b = 0; b < 3; ++b) {
    EXPECT_EQ(both.values[b], std::max(onlyFirst.values[b], onlySecond.values[b])) << b;
  }
  // The maximum above would also hold if one raster won everywhere. These lines pin the winner to
  // the raster that shows the block in that bin, and the strict comparison proves that the two
  // scores really differ.
  EXPECT_EQ(both.values[0], onlyFirst.values[0]);
  EXPECT_EQ(both.values[1], onlySecond.values[1]);
  EXPECT_GT(onlyFirst.values[0], onlySecond.values[0]);
}

// A window of 201 bins (wider than the 128 bins of one request) in mean mode: block images
// (201 · p) on the even bins, scattered ones (201 · q) on the odd bins, so the window around
// bin 150 (bins 50 … 250: 101 even, 100 odd) averages to 101 p + 100 q exactly, which a
// project of that one image scores alike.
TEST(ToolStructureDetection, MeanWindowCountsEveryBinOnce) {
  tavri::test::TempDir wideDir;
  tavri::test::TempDir narrowDir;
  const auto p = structureBlock(4);
  const auto q = structureShuffled(structureBlock(5), 9);
  StructureImages bins;
  // 300 bins keep the whole window around bin 150 inside the axis, so its mean is taken over the
  // full 201 bins.
  for (int b = 0; b < 300; ++b) {
    std::vector<float> image(kStructureSpots);
    // The factor 201 cancels the division by the window size. All sums stay whole numbers of at
    // most 201 · (101 · 4 + 100 · 5) = 181,704, which a float holds exactly, so rounding cannot
    // blur the comparison.
    for (std::uint64_t k = 0; k < kStructureSpots; ++k) image[k] = 201.0F * (b % 2 == 0 ? p[k] : q[k]);
    bins.push_back(image);
  }
  std::vector<float> mean(kStructureSpots);
  for (std::uint64_t k = 0; k < kStructureSpots; ++k) mean[k] = 101.0F * p[k] + 100.0F * q[k];
  const auto wide = structureProject(wideDir, {bins});
  const auto narrow = structureProject(narrowDir, {{mean}});
  const StructureResult windowed =
      runStructure(wide, {structureRegion(*wide, "All", 0)}, 201, IntervalProcessingMode::MEAN);
  const StructureResult single =
      runStructure(narrow, {structureRegion(*narrow, "All", 0)}, 0.5, IntervalProcessingMode::MEAN);
  ASSERT_EQ(windowed.values.size(), 300U);
  ASSERT_EQ(single.values.size(), 1U);
  // Two scores of 0 would also be equal, so the reference has to be positive first.
  EXPECT_GT(single.values[0], 0.0);
  // Exact equality is intended: a bin lost or read twice where two requests meet would change the
  // weights 101 and 100 and with them the image.
  EXPECT_EQ(windowed.values[150], single.values[0]);
}

// Scores have to be identical to the last bit, not just close, whatever the number of threads.
TEST(ToolStructureDetection, ScoresDoNotDependOnTheThreadCount) {
  tavri::test::TempDir dir;
  const auto block = structureBlock(100);
  StructureImages bins;
  for (std::uint32_t b = 0; b < 48; ++b) bins.push_back(b % 3 == 0 ? block : structureNoise(b));
  const auto storage = structureProject(dir, {bins});
  const auto region = structureRegion(*storage, "All", 0);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  const StructureResult single = runStructure(storage, {region}, 0.5);
  // Asks for at least four threads, so that the second run is set up differently from the first
  // even on a machine with one core.
  omp_set_num_threads(std::max(threads, 4));
  const StructureResult parallel = runStructure(storage, {region}, 0.5);
  // Restored before the assertions, because a failing ASSERT leaves the test at once and the
  // setting would carry over to later tests.
  omp_set_num_threads(threads);
  ASSERT_EQ(single.values.size(), 48U);
  EXPECT_EQ(single.values, parallel.values);
}

TEST(ToolStructureDetection, RefusesBeforeReadingAnything) {
  tavri::test::TempDir dir;
  const auto block = structureBlock(100);
  const auto storage = structureProject(dir, {{block}});
  const auto region = structureRegion(*storage, "All", 0);
  struct Refusal {
    bool group;
    bool regions;
    std::uint64_t levels;
    bool registration;
    const char* error;
  };
  // Each row spoils exactly one input and leaves the others valid, so the expected message can be
  // tied to that input.
  for (const Refusal& refusal :
       {Refusal{false, true, 20, true, "No valid SpectraGroup"}, Refusal{true, false, 20, true, "No spots"},
        Refusal{true, true, 1, true, "levels must be at least 2"},
        Refusal{true, true, 20, false, "No valid registration"}}) {
    ToolStructureDetection tool(storage, refusal.group ? storage->getSpectraGroups() : nullptr, nullptr,
                                refusal.regions ? std::vector<std::shared_ptr<AbstractRegion>>{region}
                                                : std::vector<std::shared_ptr<AbstractRegion>>{},
                                refusal.registration ? storage->getRegistration() : nullptr,
                                Quantity(0.5, QuantityUnit::DALTON), IntervalProcessingMode::MAXIMUM, "Refused");
    tool.setLevels(refusal.levels);
    RecordingCallback callback;
    EXPECT_FALSE(tool.run(callback));
    EXPECT_THAT(callback.errors_, testing::ElementsAre(refusal.error));
    // The first step is the only one reported, which shows that the refusal comes before the later
    // steps begin.
    EXPECT_THAT(callback.steps_, testing::ElementsAre("0/3 Initialize Data"));
    EXPECT_TRUE(tool.getCreatedObjects().empty());
  }
}

TEST(ToolStructureDetection, StoresNothingWhenCancelled) {
  tavri::test::TempDir dir;
  const auto block = structureBlock(100);
  const auto storage = structureProject(dir, {{block, structureNoise(1)}});
  ToolStructureDetection tool(storage, storage->getSpectraGroups(), nullptr, {structureRegion(*storage, "All", 0)},
                              storage->getRegistration(), Quantity(0.5, QuantityUnit::DALTON),
                              IntervalProcessingMode::MAXIMUM, "Cancelled");
  // Asks to stop at every query, so the run is cancelled at the first opportunity.
  RecordingCallback callback([](int) { return true; });
  EXPECT_FALSE(tool.run(callback));
  EXPECT_TRUE(tool.getCreatedObjects().empty());
}

}  // namespace
}  // namespace tavri::ms::tools
