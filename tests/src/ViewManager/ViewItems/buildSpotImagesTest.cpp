#include "src/ViewManager/ViewItems/buildSpotImages.h"

#include <vtkMatrix4x4.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/VtkExtensions/vtkExtendedImageData.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/RegistrationSection.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

constexpr double noFill = std::numeric_limits<double>::lowest();

float spotImageVoxel(vtkExtendedImageData* image, int x, int y) {
  return *static_cast<float*>(image->GetScalarPointer(x, y, 0));
}

class BuildSpotImagesTest : public testing::Test {
protected:
  void SetUp() override { ViewDataCache::instance().clear(); }

  // One spectrum per place; the values drawn are the caller's, not the spectra's.
  std::shared_ptr<tavri::ms::Registration> project(const std::vector<tavri::test::SpotPlace>& places,
                                                   const std::vector<tavri::ms::TransformMatrix>& rasters) {
    storage_ = tavri::test::buildProjectAt(folder_.file("p.tvl"), {100},
                                           std::vector<std::vector<float>>(places.size(), {1}), places, rasters);
    return storage_->getRegistrations().at(0);
  }

  tavri::test::TempDir folder_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

// 20 µm pixels, raster origin at (100, 300) µm.
tavri::ms::TransformMatrix spotImagesRaster(double scale, double x, double y) {
  tavri::ms::TransformMatrix matrix;
  matrix(0, 0) = scale;
  matrix(1, 1) = scale;
  matrix(0, 3) = x;
  matrix(1, 3) = y;
  return matrix;
}

TEST_F(BuildSpotImagesTest, ThreeSpotsFillOneImageWithABorderOfTwoPixels) {
  const auto registration = project({{0, 10, 5}, {0, 11, 5}, {0, 10, 6}}, {spotImagesRaster(20, 100, 300)});
  const auto images = buildSpotImages({10, 20, 265}, {0, 1, 2}, registration, noFill);
  ASSERT_EQ(images.size(), 1U);
  int dimensions[3];
  images[0]->GetDimensions(dimensions);
  EXPECT_THAT(dimensions, testing::ElementsAre(6, 6, 1));
  EXPECT_EQ(images[0]->GetScalarType(), VTK_FLOAT);
  EXPECT_EQ(spotImageVoxel(images[0], 2, 2), 10.0F);
  EXPECT_EQ(spotImageVoxel(images[0], 3, 2), 20.0F);
  EXPECT_EQ(spotImageVoxel(images[0], 2, 3), 265.0F);
  // (265 - 10) / 255 = 1 below the smallest value.
  EXPECT_EQ(spotImageVoxel(images[0], 3, 3), 9.0F);
  EXPECT_EQ(spotImageVoxel(images[0], 0, 0), 9.0F);
  EXPECT_EQ(spotImageVoxel(images[0], 5, 5), 9.0F);
  // The raster's matrix times a translation by (10 - 2, 5 - 2): voxel (0, 0) is raster pixel (8, 3).
  const auto matrix = images[0]->GetMatrix();
  EXPECT_DOUBLE_EQ(matrix->GetElement(0, 0), 20.0);
  EXPECT_DOUBLE_EQ(matrix->GetElement(1, 1), 20.0);
  EXPECT_DOUBLE_EQ(matrix->GetElement(0, 3), 100.0 + 20.0 * 8);
  EXPECT_DOUBLE_EQ(matrix->GetElement(1, 3), 300.0 + 20.0 * 3);
  EXPECT_DOUBLE_EQ(matrix->GetElement(2, 3), 0.0);
}

struct SpotImagesFillCase {
  const char* name;
  std::vector<double> values;
  double fill;
  float expected;
};

class SpotImagesFill : public BuildSpotImagesTest, public testing::WithParamInterface<SpotImagesFillCase> {};

TEST_P(SpotImagesFill, SitsOneColourStepBelowTheValuesUnlessGiven) {
  const auto registration = project({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, {tavri::ms::TransformMatrix()});
  const auto images = buildSpotImages(GetParam().values, {0, 1, 2}, registration, GetParam().fill);
  ASSERT_EQ(images.size(), 1U);
  EXPECT_FLOAT_EQ(spotImageVoxel(images[0], 0, 0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    BuildSpotImages, SpotImagesFill,
    testing::Values(SpotImagesFillCase{"spread", {10, 20, 265}, noFill, 9.0F},
                    SpotImagesFillCase{"flatTakesATenth", {5, 5, 5}, noFill, 4.9F},
                    SpotImagesFillCase{"givenIsKept", {5, 5, 5}, -1.0, -1.0F},
                    // Without values every spot takes the fill, which stays the lowest double.
                    SpotImagesFillCase{"noValues", {}, noFill, -std::numeric_limits<float>::infinity()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildSpotImagesTest, SpotsWithoutAValueTakeTheFill) {
  const auto registration = project({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, {tavri::ms::TransformMatrix()});
  const auto images = buildSpotImages({1, 256}, {0, 1, 2}, registration, noFill);
  ASSERT_EQ(images.size(), 1U);
  EXPECT_EQ(spotImageVoxel(images[0], 2, 2), 1.0F);
  EXPECT_EQ(spotImageVoxel(images[0], 3, 2), 256.0F);
  EXPECT_EQ(spotImageVoxel(images[0], 4, 2), 0.0F);  // 1 - 255 / 255
}

TEST_F(BuildSpotImagesTest, RastersGiveImagesInTheOrderOfTheirFirstSpot) {
  const auto registration =
      project({{0, 0, 0}, {0, 1, 0}, {1, 4, 4}}, {tavri::ms::TransformMatrix(), spotImagesRaster(10, 1000, 0)});
  const auto images = buildSpotImages({1, 2, 3}, {2, 0, 1}, registration, 0);
  ASSERT_EQ(images.size(), 2U);
  EXPECT_DOUBLE_EQ(images[0]->GetMatrix()->GetElement(0, 3), 1000.0 + 10.0 * 2);
  EXPECT_EQ(spotImageVoxel(images[0], 2, 2), 1.0F);
  EXPECT_DOUBLE_EQ(images[1]->GetMatrix()->GetElement(0, 3), -2.0);
  EXPECT_EQ(spotImageVoxel(images[1], 2, 2), 2.0F);
  EXPECT_EQ(spotImageVoxel(images[1], 3, 2), 3.0F);
}

TEST_F(BuildSpotImagesTest, TwoSpotsOnOnePixelShowTheLater) {
  const auto registration = project({{0, 3, 3}, {0, 3, 3}}, {tavri::ms::TransformMatrix()});
  EXPECT_EQ(spotImageVoxel(buildSpotImages({7, 8}, {0, 1}, registration, 0)[0], 2, 2), 8.0F);
  EXPECT_EQ(spotImageVoxel(buildSpotImages({8, 7}, {1, 0}, registration, 0)[0], 2, 2), 7.0F);
}

TEST_F(BuildSpotImagesTest, NewValuesReuseTheCachedLayout) {
  const auto registration = project({{0, 10, 5}, {0, 11, 5}}, {tavri::ms::TransformMatrix()});
  const auto first = buildSpotImages({1, 2}, {0, 1}, registration, 0);
  auto& cache = ViewDataCache::instance();
  const auto key = ViewDataCache::computeKey({0, 1}, registration);
  ASSERT_TRUE(cache.contains(key));
  // A layout the registration would never give shows that the second call reads the cache.
  auto layouts = cache.get(key);
  layouts[0].pixelToWorld(0, 3) += 1000;
  cache.insert(key, layouts);
  const auto second = buildSpotImages({5, 6}, {0, 1}, registration, 0);
  ASSERT_EQ(second.size(), 1U);
  EXPECT_EQ(second[0]->GetDimensions()[0], first[0]->GetDimensions()[0]);
  EXPECT_DOUBLE_EQ(first[0]->GetMatrix()->GetElement(0, 3), 8.0);
  EXPECT_DOUBLE_EQ(second[0]->GetMatrix()->GetElement(0, 3), 1008.0);
  EXPECT_EQ(spotImageVoxel(second[0], 2, 2), 5.0F);
  EXPECT_EQ(spotImageVoxel(second[0], 3, 2), 6.0F);
}

std::vector<float> spotImageVoxels(vtkExtendedImageData* image) {
  const int* dimensions = image->GetDimensions();
  const auto* voxels = static_cast<float*>(image->GetScalarPointer());
  return std::vector<float>(voxels, voxels + static_cast<std::size_t>(dimensions[0]) * dimensions[1]);
}

// The opening lays out the root region's images on a thread of its own before its view item is
// made: the item's drawing takes that very entry, and draws what it would have laid out itself.
TEST_F(BuildSpotImagesTest, ALayoutPreparedOnAnotherThreadIsTheOneTheDrawingTakes) {
  const auto registration =
      project({{0, 0, 0}, {1, 4, 4}, {0, 1, 0}}, {tavri::ms::TransformMatrix(), spotImagesRaster(10, 1000, 0)});
  const auto spots = storage_->getRootRegion()->getSharedSpots();
  ASSERT_EQ(spots->size(), 3U);
  std::thread([&] { prepareSharedSpotImages(spots, registration); }).join();
  auto& cache = ViewDataCache::instance();
  const auto prepared = cache.find(ViewDataCache::computeSharedKey(spots, registration));
  ASSERT_NE(prepared, nullptr);
  const auto drawn = buildSharedSpotImages({1, 2, 3}, spots, registration, -1);
  EXPECT_EQ(cache.find(ViewDataCache::computeSharedKey(spots, registration)), prepared);
  cache.clear();
  const auto alone = buildSharedSpotImages({1, 2, 3}, spots, registration, -1);
  ASSERT_EQ(drawn.size(), 2U);
  ASSERT_EQ(alone.size(), 2U);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_THAT(spotImageVoxels(drawn[i]), testing::ElementsAreArray(spotImageVoxels(alone[i])));
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(drawn[i]->GetMatrix()->GetElement(row, column), alone[i]->GetMatrix()->GetElement(row, column));
      }
    }
  }
}

// Spots of two rasters in one list: a row's values are copied as one run of the list, which a
// spot of the other raster between two neighbours ends, and spots going back and forth between
// the rasters still fill each raster's image with their own values, the images in the order of
// each raster's first spot.
struct SpotImagesTwoRastersCase {
  const char* name;
  std::vector<tavri::test::SpotPlace> places;
  std::vector<float> first;
  std::vector<float> second;
};

class SpotImagesTwoRasters : public BuildSpotImagesTest,
                             public testing::WithParamInterface<SpotImagesTwoRastersCase> {};

TEST_P(SpotImagesTwoRasters, FillEachRastersImageWithItsOwnSpots) {
  const auto& places = GetParam().places;
  const auto registration = project(places, {tavri::ms::TransformMatrix(), spotImagesRaster(10, 1000, 0)});
  std::vector<double> values(places.size());
  std::iota(values.begin(), values.end(), 1.0);
  std::vector<std::uint64_t> spots(places.size());
  std::iota(spots.begin(), spots.end(), 0);
  const auto images = buildSpotImages(values, spots, registration, -1);
  ASSERT_EQ(images.size(), 2U);
  EXPECT_THAT(spotImageVoxels(images[0]), testing::ElementsAreArray(GetParam().first));
  EXPECT_THAT(spotImageVoxels(images[1]), testing::ElementsAreArray(GetParam().second));
}

constexpr float spotImagesNone = -1.0F;

// A raster's 5 x 5 fill border around a row of n pixels, its values in the middle row.
std::vector<float> spotImagesBorderedRow(const std::vector<float>& row) {
  const std::size_t width = row.size() + 4;
  std::vector<float> voxels(width * 5, spotImagesNone);
  std::copy(row.begin(), row.end(), voxels.begin() + static_cast<std::ptrdiff_t>(2 * width + 2));
  return voxels;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpotImagesTwoRasters,
    testing::Values(
        SpotImagesTwoRastersCase{"OneBetweenNeighbours",
                                 {{0, 0, 0}, {1, 4, 4}, {0, 1, 0}, {0, 2, 0}},
                                 spotImagesBorderedRow({1.0F, 3.0F, 4.0F}),
                                 spotImagesBorderedRow({2.0F})},
        SpotImagesTwoRastersCase{"Alternating",
                                 {{0, 0, 0}, {1, 4, 4}, {0, 1, 0}, {1, 5, 4}, {0, 2, 0}},
                                 spotImagesBorderedRow({1.0F, 3.0F, 5.0F}),
                                 spotImagesBorderedRow({2.0F, 4.0F})}),
    [](const testing::TestParamInfo<SpotImagesTwoRastersCase>& info) { return std::string(info.param.name); });

// In a registration placing only some spots, the others lie on no raster: they show nowhere,
// and the placed spots around them still fill one image.
TEST_F(BuildSpotImagesTest, SpotsOnNoRasterShowNowhere) {
  project({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}}, {tavri::ms::TransformMatrix()});
  const auto placed = storage_->addRegistration({{{1, 3, 4}, tavri::ms::TransformMatrix()}}, tavri::ms::ObjectName("Placed"));
  ASSERT_TRUE(placed);
  const auto images = buildSpotImages({1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}, placed, -1);
  ASSERT_EQ(images.size(), 1U);
  const float f = -1.0F;
  // Spots 1, 3 and 4 at raster pixels 1, 3 and 4 of the first row: the box is 4 x 1 pixels.
  EXPECT_THAT(spotImageVoxels(images[0]), testing::ElementsAreArray({
                                              f, f, f, f, f, f, f, f,           //
                                              f, f, f, f, f, f, f, f,           //
                                              f, f, 2.0F, f, 4.0F, 5.0F, f, f,  //
                                              f, f, f, f, f, f, f, f,           //
                                              f, f, f, f, f, f, f, f,           //
                                          }));
}

// Every voxel of the image, row by row from the bottom: the spots' values where they lie, the
// fill on the border of two pixels and in the holes between them, also when a second image
// is written over the layout the first one left in the cache.
TEST_F(BuildSpotImagesTest, EveryVoxelIsASpotsValueOrTheFill) {
  // Raster pixels (10, 5) (12, 5) on the first row, (10, 6) (11, 6) (12, 6) on the second:
  // (11, 5) is a hole. The box is 3 x 2 pixels, the image 7 x 6.
  const auto registration =
      project({{0, 10, 5}, {0, 12, 5}, {0, 10, 6}, {0, 11, 6}, {0, 12, 6}}, {tavri::ms::TransformMatrix()});
  const float f = -1.0F;
  for (const float offset : {0.0F, 100.0F}) {
    SCOPED_TRACE(offset);
    const auto images =
        buildSpotImages({1 + offset, 2 + offset, 3 + offset, 4 + offset, 5 + offset}, {0, 1, 2, 3, 4}, registration, -1);
    ASSERT_EQ(images.size(), 1U);
    const float a = 1 + offset, b = 2 + offset, c = 3 + offset, d = 4 + offset, e = 5 + offset;
    EXPECT_THAT(spotImageVoxels(images[0]), testing::ElementsAreArray({
                                                f, f, f, f, f, f, f,  //
                                                f, f, f, f, f, f, f,  //
                                                f, f, a, f, b, f, f,  //
                                                f, f, c, d, e, f, f,  //
                                                f, f, f, f, f, f, f,  //
                                                f, f, f, f, f, f, f,  //
                                            }));
  }
}

std::uint32_t spotImageBits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// Runs of seven and five spots, written four at a time and the rest one by one: every value
// becomes the float a cast gives, to the bit (rounded to nearest, ties to even; below the
// smallest float a zero of the value's sign; above the largest an infinity), and the spots
// after the last value of the list take the fill.
TEST_F(BuildSpotImagesTest, EverySpotOfARunIsItsValueRoundedToAFloat) {
  std::vector<tavri::test::SpotPlace> places;
  for (std::uint64_t x = 0; x < 7; ++x) places.push_back({0, x, 0});
  for (std::uint64_t x = 0; x < 5; ++x) places.push_back({0, x, 1});
  const auto registration = project(places, {tavri::ms::TransformMatrix()});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> values = {0.1, 16777217, -1e-50, 1e300, nan, -2.5, 1e-50, -0.0, 3, -1e300};
  std::vector<tavri::ms::Spot> spots(places.size());
  std::iota(spots.begin(), spots.end(), tavri::ms::Spot{0});
  const auto images = buildSpotImages(values, spots, registration, -7);
  ASSERT_EQ(images.size(), 1U);
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> expected = {0.1F, 16777216, -0.0F, inf, std::numeric_limits<float>::quiet_NaN(), -2.5F,
                                       0.0F, -0.0F,    3,     -inf, -7, -7};
  for (std::size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(i);
    const float voxel =
        spotImageVoxel(images[0], 2 + static_cast<int>(places[i].x), 2 + static_cast<int>(places[i].y));
    EXPECT_EQ(spotImageBits(voxel), spotImageBits(expected[i]));
  }
}

// An image of more spots than one thread rounds: 3 * 65536 + 5 spots in rows of 331, whose 594
// runs are rounded in three parts of 198 runs. Every voxel is checked to the bit, for
// values at the parts' edges, a NaN, zeros of both signs, values a float cannot hold, and spots
// after the last value at the fill, also in a second image written over the cached layout.
TEST_F(BuildSpotImagesTest, EveryVoxelOfALargeImageIsItsSpotsRoundedValueOrTheFill) {
  constexpr std::uint64_t columns = 331;
  constexpr std::size_t count = 3 * 65536 + 5;
  std::vector<tavri::test::SpotPlace> places;
  for (std::uint64_t k = 0; k < count; ++k) places.push_back({0, k % columns, k / columns});
  const auto registration = project(places, {tavri::ms::TransformMatrix()});
  std::vector<tavri::ms::Spot> spots(count);
  std::iota(spots.begin(), spots.end(), tavri::ms::Spot{0});
  const std::size_t partRuns = 198;
  for (const double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign);
    std::vector<double> values(count - 1000);
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = sign * (0.1 + static_cast<double>(k % 977) / 3.0);
    // The last spot of the first part, the first of the second, the next part's first, and
    // others beside them.
    values[partRuns * columns - 1] = std::numeric_limits<double>::quiet_NaN();
    values[partRuns * columns] = sign * 16777217;
    values[partRuns * columns + 1] = -0.0;
    values[2 * partRuns * columns] = sign * 1e300;
    values[2 * partRuns * columns - 1] = sign * -1e-50;
    values[2 * partRuns * columns + 3] = 0.0;
    const auto images = buildSpotImages(values, spots, registration, -7);
    ASSERT_EQ(images.size(), 1U);
    int extent[6];
    images[0]->GetExtent(extent);
    const int width = extent[1] + 1;
    const int height = extent[3] + 1;
    ASSERT_EQ(width, static_cast<int>(columns) + 4);
    ASSERT_EQ(height, static_cast<int>((count + columns - 1) / columns) + 4);
    const auto* voxels = static_cast<const float*>(images[0]->GetScalarPointer());
    std::vector<float> expected(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), -7.0F);
    for (std::size_t k = 0; k < values.size(); ++k) {
      const std::size_t x = 2 + k % columns;
      const std::size_t y = 2 + k / columns;
      expected[y * static_cast<std::size_t>(width) + x] = static_cast<float>(values[k]);
    }
    std::size_t wrong = 0;
    for (std::size_t v = 0; v < expected.size(); ++v) {
      if (spotImageBits(voxels[v]) != spotImageBits(expected[v]) && ++wrong <= 5) {
        ADD_FAILURE() << "voxel " << v << ": " << voxels[v] << " instead of " << expected[v];
      }
    }
    EXPECT_EQ(wrong, 0U);
  }
}

TEST(CreateFilledImage, HasTheSizeAndEveryVoxelAtTheFill) {
  const auto image = createFilledImage(3, 2, 4, 1.5F);
  int extent[6];
  image->GetExtent(extent);
  EXPECT_THAT(extent, testing::ElementsAre(0, 2, 0, 1, 0, 3));
  const auto* voxels = static_cast<float*>(image->GetScalarPointer());
  EXPECT_THAT(std::vector<float>(voxels, voxels + 24), testing::Each(1.5F));
  EXPECT_TRUE(image->GetMatrix()->IsIdentity());
}

}  // namespace
