#include <boost/numeric/ublas/matrix.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/pipeline/Smoothing.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::pipeline {
namespace {

using tavri::test::RecordingCallback;
using tavri::test::TempDir;
using SmoothingRows = std::vector<std::vector<double>>;  // one row per feature, one column per spot

math::SampleMatrix smoothingMatrix(const SmoothingRows& rows) {
  math::SampleMatrix matrix(rows.size(), rows.empty() ? 0 : rows.front().size());
  for (std::size_t r = 0; r < matrix.size1(); ++r) {
    for (std::size_t c = 0; c < matrix.size2(); ++c) matrix(r, c) = rows[r][c];
  }
  return matrix;
}

// Pixel (x, 0) of raster r lies at world (50 x + 100000 r, 0, 0); spots of 50 × 50, so the
// neighbour radius is 150 under the l1 norm.
std::shared_ptr<IStorage> smoothingProject(const TempDir& dir, const std::vector<tavri::test::SpotPlace>& places) {
  std::vector<TransformMatrix> rasters;
  for (int r = 0; r < 2; ++r) {
    TransformMatrix pitch;
    pitch(0, 0) = 50;
    pitch(1, 1) = 50;
    pitch(0, 3) = 100000.0 * r;
    rasters.push_back(pitch);
  }
  std::vector<std::vector<float>> spectra(places.size(), std::vector<float>{1, 2});
  return tavri::test::buildProjectAt(dir.file("smoothing.tvl"), {100, 101}, spectra, places, rasters);
}

std::vector<tavri::test::SpotPlace> smoothingRow(std::uint64_t count) {
  std::vector<tavri::test::SpotPlace> places;
  for (std::uint64_t x = 0; x < count; ++x) places.push_back({0, x, 0});
  return places;
}

struct SmoothingRun {
  std::shared_ptr<math::SampleMatrix> output;
  RecordingCallback log;
};

void runSmoothing(SmoothingRun& run, const math::SampleMatrix& observations, const SpotList& spots,
                  const std::shared_ptr<IStorage>& storage, int strength) {
  Smoothing smoothing;
  InputPort<math::SampleMatrix> result;
  connectPorts(smoothing.observationsOutput_, result);
  setInputValue(observations, smoothing.observationsInput_);
  setInputValue(spots, smoothing.spotsInput_);
  setInputValue(storage, smoothing.storageInput_);
  setInputValue(static_cast<SmoothingStrength>(strength), smoothing.strengthInput_);
  smoothing.run(run.log);
  if (result.hasValue()) run.output = std::make_shared<math::SampleMatrix>(*result.get());
}

void expectMatrixNear(const math::SampleMatrix& actual, const SmoothingRows& expected, double tolerance) {
  ASSERT_EQ(actual.size1(), expected.size());
  for (std::size_t r = 0; r < expected.size(); ++r) {
    ASSERT_EQ(actual.size2(), expected[r].size());
    for (std::size_t c = 0; c < expected[r].size(); ++c) {
      EXPECT_NEAR(actual(r, c), expected[r][c], tolerance) << "feature " << r << ", spot " << c;
    }
  }
}

// Strength 5 runs every step with no total-variation pass (lambda 0), leaving the median
// filter's result. Neighbours within l1 distance 150 on a row of spots 50 apart: spot 0 has
// 1, 2, 3; spot 1 has 0, 2, 3, 4; spot 4 has 3, 2, 1. So the ends take the mean of the middle
// two of four values, not the median of a 3 × 3 window: (1, 9, 4, 7) gives 5.5 at spot 0.
TEST(Smoothing, MedianFollowsTheNeighboursWithinTheRadius) {
  TempDir dir;
  const auto storage = smoothingProject(dir, smoothingRow(5));
  SmoothingRun run;
  runSmoothing(run, smoothingMatrix({{1, 9, 4, 7, 2}, {3, 3, 3, 3, 3}}), {0, 1, 2, 3, 4}, storage, 5);
  ASSERT_TRUE(run.output);
  expectMatrixNear(*run.output, {{5.5, 4, 4, 4, 5.5}, {3, 3, 3, 3, 3}}, 1e-12);
  EXPECT_EQ(run.log.finished_, 1);
  EXPECT_THAT(run.log.statuses_,
              testing::ElementsAre("Smoothing observations", "Calculating neighborhood relations", "Finding Neighbours",
                                   "Finding Neighbours", "Median filtering", "Find normalization values",
                                   "Normalizing intensities", "Normalizing spatial coordinates",
                                   "Running Chambolle channel by channel", "De-Normalizing intensities"));
}

TEST(Smoothing, WeakAndMediumAgreeAndSmooth) {
  TempDir dir;
  const auto storage = smoothingProject(dir, smoothingRow(6));
  const SmoothingRows noisy{{1, 9, 4, 7, 2, 8}, {5, 0, 6, 1, 7, 2}};
  SmoothingRun weak;
  SmoothingRun medium;
  SmoothingRun strong;
  runSmoothing(weak, smoothingMatrix(noisy), {0, 1, 2, 3, 4, 5}, storage, 1);
  runSmoothing(medium, smoothingMatrix(noisy), {0, 1, 2, 3, 4, 5}, storage, 2);
  runSmoothing(strong, smoothingMatrix(noisy), {0, 1, 2, 3, 4, 5}, storage, 3);
  ASSERT_TRUE(weak.output && medium.output && strong.output);
  EXPECT_TRUE(std::equal(weak.output->data().begin(), weak.output->data().end(), medium.output->data().begin()));
  EXPECT_FALSE(std::equal(weak.output->data().begin(), weak.output->data().end(), strong.output->data().begin()));
  EXPECT_NE((*weak.output)(0, 0), 1.0);
  EXPECT_EQ(weak.output->size1(), 2U);
  EXPECT_EQ(weak.output->size2(), 6U);
}

// Strength NONE hands the matrix on as it came: no project is read (there is none) and the
// spot list is not compared with the columns.
TEST(Smoothing, NoneLeavesTheObservationsAndTheProjectAlone) {
  SmoothingRun run;
  runSmoothing(run, smoothingMatrix({{1, 9, 4}}), SpotList(), nullptr, 0);
  ASSERT_TRUE(run.output);
  expectMatrixNear(*run.output, {{1, 9, 4}}, 0.0);
  EXPECT_THAT(run.log.statuses_, testing::ElementsAre("Smoothing observations"));
  EXPECT_EQ(run.log.finished_, 1);
}

struct SmoothingRefusal {
  const char* name;
  std::size_t columns;
  SpotList spots;
  bool withProject;
  std::string error;
};

class SmoothingRefuses : public testing::TestWithParam<SmoothingRefusal> {};

TEST_P(SmoothingRefuses, WithAClearErrorAndNoOutput) {
  TempDir dir;
  const auto storage = GetParam().withProject ? smoothingProject(dir, smoothingRow(5)) : nullptr;
  SmoothingRun run;
  runSmoothing(run, math::SampleMatrix(2, GetParam().columns, 1.0), GetParam().spots, storage, 1);
  EXPECT_FALSE(run.output);
  EXPECT_THAT(run.log.errors_, testing::ElementsAre(GetParam().error));
  EXPECT_EQ(run.log.finished_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Smoothing, SmoothingRefuses,
    testing::Values(
        SmoothingRefusal{
            "fewerSpots", 5, {0, 1, 2, 3}, true, "The observations have 5 columns but the spot list holds 4 spots"},
        SmoothingRefusal{
            "moreSpots", 2, {0, 1, 2}, true, "The observations have 2 columns but the spot list holds 3 spots"},
        SmoothingRefusal{"noProject", 3, {0, 1, 2}, false, "The project has no registration"}),
    [](const auto& info) { return std::string(info.param.name); });

// Equal values would give an infinite intensity scale; a spot on a raster far from the others
// has no neighbour and no nearest distance. Both keep their values, and no value turns NaN.
TEST(Smoothing, EqualValuesAndLonelySpotsStayFinite) {
  TempDir dir;
  auto places = smoothingRow(4);
  places.push_back({1, 0, 0});
  const auto storage = smoothingProject(dir, places);

  SmoothingRun flat;
  runSmoothing(flat, math::SampleMatrix(3, 5, 7.0), {0, 1, 2, 3, 4}, storage, 4);
  ASSERT_TRUE(flat.output);
  expectMatrixNear(*flat.output, SmoothingRows(3, std::vector<double>(5, 7.0)), 0.0);

  SmoothingRun lonely;
  runSmoothing(lonely, smoothingMatrix({{1, 9, 4, 7, 20}, {5, 0, 6, 1, -3}}), {0, 1, 2, 3, 4}, storage, 4);
  ASSERT_TRUE(lonely.output);
  for (const double v : lonely.output->data()) EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR((*lonely.output)(0, 4), 20.0, 1e-12);
  EXPECT_NEAR((*lonely.output)(1, 4), -3.0, 1e-12);
  EXPECT_NE((*lonely.output)(0, 0), 1.0);
}

}  // namespace
}  // namespace tavri::ms::pipeline
