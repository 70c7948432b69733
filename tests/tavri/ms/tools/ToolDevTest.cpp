#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/tools/ToolDev.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"

namespace tavri::ms::tools {
namespace {

// Not the tools' project helpers: their namespace would hide tavri::test from the files that
// follow in a unity batch.
using tavri::test::RecordingCallback;

std::shared_ptr<AbstractRegion> toolDevRegion(IStorage& storage, const std::vector<std::uint64_t>& spots) {
  return storage.addRegion(*storage.getRootRegion(), ObjectName("All"), spots, PolygonSet());
}

struct DevCase {
  const char* name;
  std::vector<std::vector<float>> images;  // one image (one value per spot) per bin
  std::vector<double> factors;             // a normalization when not empty
  std::vector<double> expected;
};

class ToolDevRatings : public testing::TestWithParam<DevCase> {};

TEST_P(ToolDevRatings, ScaleTheInverseImageDistances) {
  tavri::test::TempDir dir;
  const auto& images = GetParam().images;
  std::vector<double> axis;
  for (std::size_t b = 0; b < images.size(); ++b) axis.push_back(100.0 + static_cast<double>(b));
  std::vector<std::vector<float>> spectra(images.front().size());
  for (const auto& image : images) {
    for (std::size_t k = 0; k < image.size(); ++k) spectra[k].push_back(image[k]);
  }
  const auto storage = tavri::test::buildProject(dir.file("dev.tvl"), axis, spectra);
  std::vector<std::uint64_t> spots;
  for (std::uint64_t k = 0; k < spectra.size(); ++k) spots.push_back(k);
  const auto normalization =
      GetParam().factors.empty() ? nullptr : storage->addNormalization(ObjectName("Factors"), GetParam().factors, 1.0);
  ToolDev tool(storage, storage->getSpectraGroups(), normalization, {toolDevRegion(*storage, spots)},
               "Dev");
  RecordingCallback callback;
  ASSERT_TRUE(tool.run(callback));
  ASSERT_EQ(tool.getCreatedObjects().size(), 1U);
  const auto range = std::dynamic_pointer_cast<ThresholdMzRange>(tool.getCreatedObjects()[0]);
  EXPECT_EQ(range->getName().toString(), "Dev");
  EXPECT_EQ(range->getThreshold(), 0.75);
  const std::vector<double> ratings = range->getValues();
  ASSERT_EQ(ratings.size(), GetParam().expected.size());
  for (std::size_t b = 0; b < ratings.size(); ++b) {
    EXPECT_NEAR(ratings[b], GetParam().expected[b], 1e-7) << b;  // stored in single precision
    EXPECT_TRUE(ratings[b] >= 0.0 && ratings[b] <= 1.0) << b;
  }
  EXPECT_THAT(callback.statuses_, testing::ElementsAre("Doing scientific stuff", "Storing result"));
  EXPECT_EQ(callback.finished_, 1);
}

// Unit images e0, e0 (again, distance 0), e1 (distance √2), (e1 + e2) / √2 (distance
// √(2 − √2)) and zero (distance 1): ratings 0, 0, 1/√2, 1/√(2 − √2), 1, scaled from 1/√2 to
// 1/√(2 − √2). Bin 0 and the repeated image count as the smallest rating.
const double kDevLow = 1 / std::sqrt(2.0);
const double kDevHigh = 1 / std::sqrt(2 - std::sqrt(2.0));

INSTANTIATE_TEST_SUITE_P(ToolDev, ToolDevRatings,
                         testing::Values(DevCase{"distances",
                                                 {{1, 0, 0, 0}, {2, 0, 0, 0}, {0, 3, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}},
                                                 {},
                                                 {0, 0, 0, 1, (1 - kDevLow) / (kDevHigh - kDevLow)}},
                                         // Factors 1, 2, 0: spot 2 has no usable factor and counts 0, so bin 2 equals
                                         // bin 1; halving spot 1 makes bin 0 (1, 1, 0) / √2, √(2 − √2) from bin 3's (0,
                                         // 1, 0) as is bin 5, while bin 4's (1, 0, 0) lies √2 from bin 3.
                                         DevCase{"normalized",
                                                 {{1, 2, 0}, {2, 4, 0}, {2, 4, 7}, {0, 1, 0}, {2, 0, 0}, {1, 2, 0}},
                                                 {1, 2, 0},
                                                 {0, 0, 0, 1, 0, 1}},
                                         // One distinct distance (√2 twice): no range to scale over, every rating 0.
                                         DevCase{"oneDistance", {{1, 0}, {0, 1}, {1, 0}}, {}, {0, 0, 0}},
                                         DevCase{"oneBin", {{1, 2, 3}}, {}, {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolDev, StoresNothingWhenStopped) {
  tavri::test::TempDir dir;
  const auto storage = tavri::test::buildProject(dir.file("dev.tvl"), {100, 101}, {{1, 2}, {3, 1}});
  ToolDev tool(storage, storage->getSpectraGroups(), nullptr, {toolDevRegion(*storage, {0, 1})}, "Dev");
  RecordingCallback callback([](int) { return true; });
  EXPECT_FALSE(tool.run(callback));
  EXPECT_TRUE(tool.getCreatedObjects().empty());
}

}  // namespace
}  // namespace tavri::ms::tools
