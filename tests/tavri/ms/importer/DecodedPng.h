#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace tavri::ms::importer::test {

/// A PNG picture decoded to red, green, blue per pixel, row after row.
struct DecodedPng {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<unsigned char> rgb;
};

inline DecodedPng decodePng(const std::vector<char>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_NE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()), 0);
  image.format = PNG_FORMAT_RGB;
  DecodedPng picture{image.width, image.height, std::vector<unsigned char>(PNG_IMAGE_SIZE(image))};
  EXPECT_NE(png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr), 0);
  return picture;
}

}  // namespace tavri::ms::importer::test
