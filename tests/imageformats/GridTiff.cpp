/*
 * Makes TIFF fixtures showing a grid of 5 × 5 plain cells and checks images decoded from them. One
 * formula gives each cell's colour, and both the writer and the checks use it, so a change to it
 * keeps them in step. The writer builds a picture of one pixel per cell, enlarges it, converts the
 * samples if asked and saves it.
 */
#include "tests/imageformats/GridTiff.h"

#include <QFile>

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavri::test {

namespace {

struct GridTiffUnref {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using GridTiffImage = std::unique_ptr<VipsImage, GridTiffUnref>;

// Runs one libvips call that makes an image; the test fails with libvips's text when it fails.
GridTiffImage gridTiffStep(const std::function<int(VipsImage**)>& call) {
  VipsImage* out = nullptr;
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void; the
  // caller has to check the image it gets.
  EXPECT_EQ(call(&out), 0) << vips_error_buffer();
  // libvips appends to one error buffer, so it is emptied to keep this text out of later messages.
  vips_error_clear();
  return GridTiffImage(out);
}

}  // namespace

QColor gridColour(int column, int row) {
  // Stays within 0 to 255 for columns and rows 0 to 4: the last cell is (180, 180, 80).
  return QColor(20 + 40 * column, 20 + 40 * row, 200 - 30 * column);
}

int gridAlpha(int column, int row) {
  // Every cell gets its own value, from 15 in the first to 15 + 10 × 24 = 255 in the last.
  return 15 + 10 * (5 * row + column);
}

QColor gridColourAt(int x, int y, int width, int height, bool alpha) {
  // Needs a width and height that are multiples of 5, as the division is whole: at width 100 a
  // cell is 20 wide and x = 45 lies in column 2.
  const int column = x / (width / 5);
  const int row = y / (height / 5);
  QColor colour = gridColour(column, row);
  if (alpha) colour.setAlpha(gridAlpha(column, row));
  return colour;
}

void expectGridCentres(const QImage& image, bool alpha, int tolerance) {
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 5; ++column) {
      SCOPED_TRACE(testing::Message() << "cell " << column << ", " << row);
      // Cell centres lie at odd tenths of the width: column 2 of 100 pixels gives 100 × 5 / 10 =
      // 50. There, scaling has not mixed in neighbouring cells.
      const int x = image.width() * (2 * column + 1) / 10;
      const int y = image.height() * (2 * row + 1) / 10;
      const QColor actual = image.pixelColor(x, y);
      const QColor expected = gridColourAt(x, y, image.width(), image.height(), alpha);
      EXPECT_NEAR(actual.red(), expected.red(), tolerance);
      EXPECT_NEAR(actual.green(), expected.green(), tolerance);
      EXPECT_NEAR(actual.blue(), expected.blue(), tolerance);
      EXPECT_EQ(actual.alpha(), expected.alpha());
    }
  }
}

void writeGridTiff(const QString& fileName, int width, int height, const GridTiffOptions& options) {
  const int bands = options.alpha ? 4 : 3;
  std::vector<unsigned char> cells;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 5; ++column) {
      const QColor colour = gridColour(column, row);
      cells.push_back(static_cast<unsigned char>(colour.red()));
      cells.push_back(static_cast<unsigned char>(colour.green()));
      cells.push_back(static_cast<unsigned char>(colour.blue()));
      if (options.alpha) cells.push_back(static_cast<unsigned char>(gridAlpha(column, row)));
    }
  }
  GridTiffImage small(vips_image_new_from_memory_copy(cells.data(), cells.size(), 5, 5, bands, VIPS_FORMAT_UCHAR));
  ASSERT_TRUE(small) << vips_error_buffer();
  GridTiffImage srgb = gridTiffStep([&](VipsImage** out) {
    return vips_copy(small.get(), out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
  });
  // Zooming replicates each cell: cheap at any size.
  GridTiffImage image =
      gridTiffStep([&](VipsImage** out) { return vips_zoom(srgb.get(), out, width / 5, height / 5, nullptr); });
  if (options.samples == GridTiffSamples::ushort) {
    // 257 maps the full 8-bit range onto 16 bits, 255 × 257 = 65535, for alpha too. The result is
    // float, hence the cast that follows.
    GridTiffImage wide =
        gridTiffStep([&](VipsImage** out) { return vips_linear1(image.get(), out, 257.0, 0.0, nullptr); });
    GridTiffImage cast = gridTiffStep([&](VipsImage** out) { return vips_cast_ushort(wide.get(), out, nullptr); });
    // The images named wide and cast can be released at the end of this block, since a libvips
    // image holds references to its inputs.
    image = gridTiffStep([&](VipsImage** out) {
      return vips_copy(cast.get(), out, "interpretation", VIPS_INTERPRETATION_RGB16, nullptr);
    });
  } else if (options.samples == GridTiffSamples::floating) {
    image = gridTiffStep(
        [&](VipsImage** out) { return vips_colourspace(image.get(), out, VIPS_INTERPRETATION_scRGB, nullptr); });
  }
  ASSERT_TRUE(image);
  // libvips evaluates lazily, so the pixels of the steps above are mostly computed while this call
  // writes them.
  const int result = vips_tiffsave(image.get(), QFile::encodeName(fileName).constData(), "compression",
                                   VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE, "tile", options.tiled ? TRUE : FALSE,
                                   "tile_width", 256, "tile_height", 256, "bigtiff", options.bigTiff ? TRUE : FALSE,
                                   nullptr);
  ASSERT_EQ(result, 0) << vips_error_buffer();
}

}  // namespace tavri::test
