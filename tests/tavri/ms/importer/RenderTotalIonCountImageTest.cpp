#include "tavri/ms/importer/renderTotalIonCountImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/TransformMatrix.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/DecodedPng.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::importer {
namespace {

struct TicPictureCase {
  const char* name;
  std::vector<double> values;  // of spectra 0, 1, 2 at pixels (0, 0), (1, 0), (2, 0)
  std::vector<int> expectedGreys;
};
void PrintTo(const TicPictureCase& ticCase, std::ostream* out) { *out << ticCase.name; }

class RenderTotalIonCountImage : public testing::TestWithParam<TicPictureCase> {};

TEST_P(RenderTotalIonCountImage, ScalesTheSpotsValuesOntoGreys) {
  tavri::test::TempDir dir;
  const auto storage = tavri::test::buildProject(dir.file("p.tvl"), {100, 200}, {{1, 1}, {1, 1}, {1, 1}});
  TransformMatrix pixelToWorld;
  const auto picture = test::decodePng(
      renderTotalIonCountImage(storage->getRegistration(), GetParam().values, {{10, 0}, {11, 1}, {12, 2}}, pixelToWorld)
          .bytes);
  EXPECT_EQ(picture.width, 3u);
  EXPECT_EQ(picture.height, 1u);
  std::vector<int> greys;
  for (std::size_t pixel = 0; pixel < picture.rgb.size(); pixel += 3) greys.push_back(picture.rgb[pixel]);
  EXPECT_EQ(greys, GetParam().expectedGreys);
}

INSTANTIATE_TEST_SUITE_P(
    Importer, RenderTotalIonCountImage,
    testing::Values(
        // (value - 2) / 4 x 255.
        TicPictureCase{"spread", {2, 4, 6}, {0, 127, 255}},
        // Equal values: the smallest counts as 0, every pixel at full scale.
        TicPictureCase{"equal", {3, 3, 3}, {255, 255, 255}},
        // All 0 leaves no range (0 / 0): black.
        TicPictureCase{"allZero", {0, 0, 0}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Six spots on a raster of 3 × 2 pixels of 10 µm, spot k at pixel (k mod 3, k div 3), which
// lies at world (10 (k mod 3) + 5, 10 (k div 3) + 7): the raster's y grows with world y, so
// the picture's first row shows the raster's upper row (spots 3, 4, 5).
TEST(RenderTotalIonCountImage, ShowsTheRasterUprightWithEachPixelCentredOnItsSpot) {
  tavri::test::TempDir dir;
  std::vector<tavri::test::SpotPlace> places;
  for (std::uint64_t k = 0; k < 6; ++k) places.push_back({0, k % 3, k / 3});
  TransformMatrix raster;
  raster(0, 0) = 10;
  raster(1, 1) = 10;
  raster(0, 3) = 5;
  raster(1, 3) = 7;
  const auto storage = tavri::test::buildProjectAt(dir.file("p.tvl"), {100}, std::vector<std::vector<float>>(6, {1}),
                                                   places, {raster});
  std::map<SpotId, std::uint64_t> spotMap;
  for (std::uint64_t k = 0; k < 6; ++k) spotMap[k] = k;
  TransformMatrix pixelToWorld;
  // Values 0, 51, …, 255: (value − 0) / 255 × 255.
  const auto picture = test::decodePng(
      renderTotalIonCountImage(storage->getRegistration(), {0, 51, 102, 153, 204, 255}, spotMap, pixelToWorld).bytes);
  ASSERT_EQ(picture.width, 3u);
  ASSERT_EQ(picture.height, 2u);
  std::vector<int> greys;
  for (std::size_t pixel = 0; pixel < picture.rgb.size(); pixel += 3) greys.push_back(picture.rgb[pixel]);
  EXPECT_THAT(greys, testing::ElementsAre(153, 204, 255, 0, 51, 102));
  for (std::uint64_t k = 0; k < 6; ++k) {
    const double column = static_cast<double>(k % 3);
    const double row = static_cast<double>(1 - k / 3);
    const auto centre = multiplyTransform(pixelToWorld, math::homogeneousPoint(column, row, 0.0));
    const auto spot = storage->getRegistration()->getCoordinate(k);
    EXPECT_NEAR(centre(0), spot(0), 1e-9) << k;
    EXPECT_NEAR(centre(1), spot(1), 1e-9) << k;
  }
}

}  // namespace
}  // namespace tavri::ms::importer
