/*
 * Checks the way from a matrix of intensities to a colored picture: a value becomes a byte, the
 * byte picks a color from a ColorMap, and the colors are stored as RGB bytes or saved as PNG.
 * Tests that look at pixels call render() first; save() works without that call. Saved files are
 * judged by outside programs, pngcheck and Python's PIL, which must be installed. The last tests
 * use ColorMapRegistry and ColorMap directly.
 */
#include "tavri/ms/images/IntensityImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tavri/ms/images/ColorMap.h"
#include "tavri/ms/images/ColorMapRegistry.h"
#include "tests/support/TempDir.h"

namespace tavri::ms::images {
namespace {

using Color = ColorMap::Color;

// Needs at least one row, since the first one sets the column count; no later row may be longer,
// or the write would leave the matrix.
IntensityImage::Matrix matrixOfRows(const std::vector<std::vector<double>>& rows) {
  IntensityImage::Matrix matrix(rows.size(), rows.front().size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      matrix(i, j) = rows[i][j];
    }
  }
  return matrix;
}

Color pixelAt(const IntensityImage& image, std::size_t x, std::size_t y) {
  const auto& pixels = image.getPixels();
  // Pixels lie row by row with three bytes each: (1, 1) in a picture 3 wide starts at (1 × 3 + 1)
  // × 3 = 12.
  const std::size_t at = (y * image.getWidth() + x) * 3;
  return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

/// Output and exit status of a shell command.
std::pair<std::string, int> runCommand(const std::string& command) {
  std::string output;
  // Error output is merged into the captured text, so a failed check can print the reason.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return {"", -1};
  }
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
    output += buffer.data();
  }
  // pclose() waits for the command and returns its wait status, not the plain exit code: 0 means
  // success, other values should not be read as exit codes.
  return {output, pclose(pipe)};
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Matrix rows are picture columns: rows (0, 32), (255.7, 33), (NaN, 255) make a 3 × 2 picture
// whose top row holds 0, 255.7, NaN and whose bottom row holds 32, 33, 255.
TEST(IntensityImage, JetPictureHasTheMatrixRowsAsColumns) {
  IntensityImage image(matrixOfRows({{0, 32}, {255.7, 33}, {kNaN, 255}}));
  image.render();
  ASSERT_EQ(image.getWidth(), 3u);
  ASSERT_EQ(image.getHeight(), 2u);
  const Color darkBlue{0, 0, 140}, blue{0, 0, 255}, cyan{0, 255, 255}, darkRed{127, 0, 0};
  EXPECT_EQ(pixelAt(image, 0, 0), darkBlue);  // 0
  EXPECT_EQ(pixelAt(image, 1, 0), darkRed);   // 255.7: its integer part 255
  EXPECT_EQ(pixelAt(image, 2, 0), darkBlue);  // NaN counts as 0
  EXPECT_EQ(pixelAt(image, 0, 1), blue);      // 32 is the last key of blue
  EXPECT_EQ(pixelAt(image, 1, 1), cyan);      // 33 is the first of cyan
  EXPECT_EQ(pixelAt(image, 2, 1), darkRed);
}

TEST(IntensityImage, SavedPngPassesPngcheckAndDecodesToTheSamePixels) {
  test::TempDir dir;
  const std::string path = dir.file("overview.png");
  IntensityImage(matrixOfRows({{0, 32}, {255.7, 33}, {kNaN, 255}})).save(path);

  const auto [checkOutput, checkStatus] = runCommand("pngcheck '" + path + "'");
  EXPECT_EQ(checkStatus, 0) << checkOutput;
  EXPECT_THAT(checkOutput, testing::HasSubstr("3x2, 24-bit RGB, non-interlaced"));

  const auto [decoded, decodeStatus] = runCommand(
      // Debian's interpreter: python3-pil is installed for it.
      "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
      "print(im.format, im.mode, im.size, list(im.getdata()))' '" + path + "'");
  ASSERT_EQ(decodeStatus, 0) << decoded;
  // PIL lists the pixels row by row, so the first three are the top row.
  EXPECT_EQ(decoded,
            "PNG RGB (3, 2) [(0, 0, 140), (127, 0, 0), (0, 0, 140), (0, 0, 255), (0, 255, 255), (127, 0, 0)]\n");
}

TEST(IntensityImage, GrayscaleMapsEveryByteToItsGray) {
  // 256 matrix rows and one column make a picture 256 wide and 1 high, with value k at x = k.
  IntensityImage::Matrix ramp(256, 1);
  for (int k = 0; k < 256; ++k) {
    ramp(k, 0) = k;
  }
  IntensityImage image(ramp);
  image.setColorMap("grayscale");
  image.render();
  for (int k = 0; k < 256; ++k) {
    const auto byte = static_cast<unsigned char>(k);
    EXPECT_EQ(pixelAt(image, k, 0), (Color{byte, byte, byte})) << k;
  }
}

// Values outside 0..255 are keyed by the low eight bits of their integer part.
TEST(IntensityImage, OutOfRangeValuesWrapAroundTheByte) {
  // 256 is 0x100 and leaves 0; -1 has all low bits set and gives 255; 511.9 is cut to 511 = 256 +
  // 255 and gives 255. Infinity has no integer part and ends up as 0, like NaN.
  IntensityImage image(matrixOfRows({{256}, {-1}, {511.9}, {std::numeric_limits<double>::infinity()}}));
  image.setColorMap("Grayscale");  // names are looked up in lower case
  image.render();
  EXPECT_EQ(pixelAt(image, 0, 0), (Color{0, 0, 0}));
  EXPECT_EQ(pixelAt(image, 1, 0), (Color{255, 255, 255}));
  EXPECT_EQ(pixelAt(image, 2, 0), (Color{255, 255, 255}));
  EXPECT_EQ(pixelAt(image, 3, 0), (Color{0, 0, 0}));
}

struct ExtensionCase {
  const char* name;
  const char* file;
  const char* message;
};

class IntensityImageExtension : public testing::TestWithParam<ExtensionCase> {};

// The extension is compared with its case, and the message quotes it with its dot, so a name
// without extension leaves the message ending in a blank. The check comes before the file is
// opened, so a refusal leaves no empty file behind.
TEST_P(IntensityImageExtension, IsRefusedBeforeAnythingIsWritten) {
  test::TempDir dir;
  const std::string path = dir.file(GetParam().file);
  IntensityImage image(matrixOfRows({{1}}));
  EXPECT_THAT([&] { image.save(path); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq(GetParam().message)));
  EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Save, IntensityImageExtension,
    testing::Values(ExtensionCase{"capitals", "overview.PNG", "Unsupported format: .PNG"},
                    ExtensionCase{"jpg", "overview.jpg", "Exporting jpg is unsupported under windows."},
                    ExtensionCase{"none", "overview", "Unsupported format: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntensityImage, UnknownColorMapFailsWhenSaving) {
  test::TempDir dir;
  IntensityImage image(matrixOfRows({{1}}));
  // Setting the name does not look it up; the error appears when the colors are needed. The
  // message keeps the spelling given here, although the lookup ignores case.
  image.setColorMap("Viridis");
  EXPECT_THAT([&] { image.save(dir.file("a.png")); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("The colormap 'Viridis' has not been found.")));
}

TEST(ColorMapRegistry, RefusesEmptyNames) {
  EXPECT_THAT([] { ColorMapRegistry().getColorMap(""); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Please specify a non-empty name.")));
}

TEST(ColorMap, JetIsASixStepPalette) {
  // The registry is a temporary that is gone after this line, so the returned pointer has to stay
  // valid without it.
  const auto jet = ColorMapRegistry().getColorMap("JET");
  // key: the first byte of each step, then the last byte of that step
  const std::vector<std::pair<int, Color>> steps{{0, {0, 0, 140}},     {1, {0, 0, 255}},     {32, {0, 0, 255}},
                                                 {33, {0, 255, 255}},  {96, {0, 255, 255}},  {97, {255, 255, 0}},
                                                 {160, {255, 255, 0}}, {161, {255, 0, 0}},   {224, {255, 0, 0}},
                                                 {225, {127, 0, 0}},   {255, {127, 0, 0}}};
  // A byte takes the color of the first key at or above it: 33 lies above key 32 and moves on to
  // key 96. The first step holds 0 alone, so it has one entry in the table.
  for (const auto& [value, color] : steps) {
    EXPECT_EQ(jet->getColor(static_cast<unsigned char>(value)), color) << value;
  }
}

TEST(ColorMap, RefusesDuplicateKeysAndValuesAboveTheLastKey) {
  ColorMap map;
  // Components are given from 0 to 1 and stored as bytes, so 1 becomes 255.
  map.addColor(32, 0, 0, 1);
  EXPECT_THAT([&] { map.addColor(32, 1, 0, 0); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("The element 32 already exists.")));
  // The refused second call has not replaced the first color.
  EXPECT_EQ(map.getColor(32), (Color{0, 0, 255}));
  // With 32 as the last key, the bytes 33 to 255 have no color; a map has to end at key 255 to
  // cover a whole picture.
  EXPECT_THAT([&] { map.getColor(200); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("There is no color for intensity: 200")));
}

}  // namespace
}  // namespace tavri::ms::images
