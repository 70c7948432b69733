// The model's transforms: file coordinates reach the project through the file's world-to-pixel
// transform W and the image's pixel-to-world transform P; an alignment made on pixels the image
// loader scaled is brought back to the file's pixels.
#include <QTransform>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Importer/RegionImport/RegionImportModel.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/io/RegionImportData.h"

namespace {

using tavri::ms::TransformMatrix;

TransformMatrix regionImportModelDiagonal(double x, double y) {
  TransformMatrix matrix;
  matrix(0, 0) = x;
  matrix(1, 1) = y;
  return matrix;
}

struct RegionImportModelCase {
  const char* name;
  TransformMatrix loaded;   // loaded pixels to file pixels
  QTransform alignment;     // loaded pixels to world
  double expected[4];       // P: (0, 0), (1, 1), (0, 3), (1, 3)
};

class RegionImportModelTransforms : public testing::TestWithParam<RegionImportModelCase> {};

TEST_P(RegionImportModelTransforms, TheAlignmentRefersToTheFilesPixels) {
  RegionImportModel model;
  model.setLoadedImageTransform(GetParam().loaded);
  model.setPixelToWorld(GetParam().alignment);
  const TransformMatrix& pixelToWorld = model.getPixelToWorld();
  EXPECT_DOUBLE_EQ(pixelToWorld(0, 0), GetParam().expected[0]);
  EXPECT_DOUBLE_EQ(pixelToWorld(1, 1), GetParam().expected[1]);
  EXPECT_DOUBLE_EQ(pixelToWorld(0, 3), GetParam().expected[2]);
  EXPECT_DOUBLE_EQ(pixelToWorld(1, 3), GetParam().expected[3]);
}

// File pixel u, whose centre lies at u + 0.5 of the file's picture, is loaded at (u + 0.5) / s;
// the alignment maps that to a · (u + 0.5) / s + t.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionImportModelTransforms,
    testing::Values(RegionImportModelCase{"NotScaled", TransformMatrix(), QTransform(2, 0, 0, -2, 10, 20), {2, -2, 11, 19}},
                    RegionImportModelCase{"Halved", regionImportModelDiagonal(2, 2), QTransform(2, 0, 0, -2, 10, 20),
                                          {1, -1, 10.5, 19.5}},
                    RegionImportModelCase{"NineThousandToEightThousand", regionImportModelDiagonal(1.125, 1.125),
                                          QTransform(0.9, 0, 0, 0.9, -5, 7), {0.8, 0.8, -4.6, 7.4}}),
    [](const auto& info) { return std::string(info.param.name); });

// P · W, and without a file only P.
TEST(RegionImportModel, TheRegionTransformIsPixelToWorldAfterTheFilesWorldToPixel) {
  RegionImportModel model;
  model.setPixelToWorld(regionImportModelDiagonal(2, 3));
  EXPECT_DOUBLE_EQ(model.getRegionTransform()(0, 0), 2);
  auto data = std::make_shared<tavri::ms::io::RegionImportData>();
  TransformMatrix world2Px = regionImportModelDiagonal(5, 7);
  world2Px(0, 3) = 1;
  data->setWorld2Px(world2Px);
  model.setImportData(data);
  const TransformMatrix transform = model.getRegionTransform();
  EXPECT_DOUBLE_EQ(transform(0, 0), 10);
  EXPECT_DOUBLE_EQ(transform(1, 1), 21);
  EXPECT_DOUBLE_EQ(transform(0, 3), 2);
  EXPECT_DOUBLE_EQ(transform(1, 3), 0);
}

}  // namespace
