/*
 * Turns a matrix of intensities into RGB bytes through a named colour map and writes them with
 * libpng. Choosing another map only marks the pixels as outdated; save renders them if needed,
 * then picks the writer by extension. Pixels read before the first save or render are all zero.
 * File and libpng errors surface as std::runtime_error.
 */
#include "tavri/ms/images/IntensityImage.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "tavri/ms/images/ColorMapRegistry.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::images {

namespace {

/// Integer part of the value, keyed by its low eight bits (256 is 0, -1 is 255); NaN and the
/// infinities count as 0.
unsigned char intensityImageByte(double value) {
  if (!std::isfinite(value)) {
    return 0;
  }
  // fmod keeps the sign of its first argument, so negatives need the shift below: 300.7 becomes
  // 300 and then 44, while -2.5 becomes -2 and then 254.
  double key = std::fmod(std::trunc(value), 256.0);
  if (key < 0) {
    key += 256.0;
  }
  return static_cast<unsigned char>(key);
}

struct IntensityImagePngFailure {
  char message[256];
};

void intensityImagePngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<IntensityImagePngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof(failure->message), "%s", message);
  // Jumps back to the setjmp in intensityImageWritePng; libpng does not allow an error handler to
  // return.
  png_longjmp(png, 1);
}

void intensityImagePngWarning(png_structp, png_const_charp) {}

/// libpng reports errors by longjmp, so no C++ object with a destructor lives in this frame.
bool intensityImageWritePng(FILE* file, png_uint_32 width, png_uint_32 height, const unsigned char* pixels,
                            IntensityImagePngFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, intensityImagePngError,
                                            intensityImagePngWarning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof(failure.message), "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call resumes here with a nonzero result, the message already stored
  // in failure. Both pointers are assigned before setjmp, so they still hold their values after
  // the jump and the structures can be released.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_write_row(png, pixels + static_cast<std::size_t>(y) * width * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

IntensityImage::IntensityImage(const Matrix& intensities)
    : intensities_(intensities), pixels_(intensities.size1() * intensities.size2() * 3, 0) {}

void IntensityImage::setColorMap(const std::string& name) {
  if (name != colorMapName_) {
    // The name is not checked here; an unknown one throws at the next render.
    colorMapName_ = name;
    dirty_ = true;
  }
}

void IntensityImage::save(const std::string& path) {
  // Runs before the extension is looked at, so an unknown colour map is reported ahead of an
  // unsupported format.
  if (dirty_) {
    render();
  }
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension == ".png") {
    writePng(path);
  } else if (extension == ".jpg") {
    throw std::runtime_error("Exporting jpg is unsupported under windows.");
  } else {
    throw std::runtime_error("Unsupported format: " + extension);
  }
}

void IntensityImage::render() {
  const auto colorMap = ColorMapRegistry().getColorMap(colorMapName_);
  const std::size_t width = getWidth();
  for (std::size_t i = 0; i < intensities_.size1(); ++i) {
    for (std::size_t j = 0; j < intensities_.size2(); ++j) {
      const auto& color = colorMap->getColor(intensityImageByte(intensities_(i, j)));
      // Rows of the picture run along j. For a 2 by 3 matrix the width is 2, and element (1, 2)
      // starts at byte (2 * 2 + 1) * 3 = 15, the last pixel of 18 bytes.
      std::copy(color.begin(), color.end(), pixels_.begin() + static_cast<std::ptrdiff_t>((j * width + i) * 3));
    }
  }
  // Cleared last, so a render that throws is repeated at the next save.
  dirty_ = false;
}

void IntensityImage::writePng(const std::string& path) const {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(utils::utf8ToLocal8Bit(path).c_str(), "wb"), &std::fclose);
  if (!file) {
    throw std::runtime_error("PNG write error: cannot create " + path);
  }
  IntensityImagePngFailure failure{};
  if (!intensityImageWritePng(file.get(), static_cast<png_uint_32>(getWidth()),
                              static_cast<png_uint_32>(getHeight()), pixels_.data(), failure)) {
    throw std::runtime_error(std::string("PNG write error: ") + failure.message);
  }
  // Flushed here because the result of fclose is dropped by the unique_ptr, and a failed write of
  // buffered bytes would go unnoticed.
  if (std::fflush(file.get()) != 0) {
    throw std::runtime_error("PNG write error: cannot write " + path);
  }
}

}  // namespace tavri::ms::images
