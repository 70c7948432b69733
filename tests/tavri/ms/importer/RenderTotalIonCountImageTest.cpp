#include "tavri/ms/importer/renderTotalIonCountImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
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
  const auto picture = test::decodePng(
      renderTotalIonCountImage(storage->getRegistration(), GetParam().values, {{10, 0}, {11, 1}, {12, 2}}).bytes);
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

}  // namespace
}  // namespace tavri::ms::importer
