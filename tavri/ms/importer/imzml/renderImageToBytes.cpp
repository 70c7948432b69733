/*
 * Gets an image's encoded bytes by saving it to a randomly named PNG file in the temporary
 * directory, reading that back and deleting it.
 */
#include "tavri/ms/importer/imzml/renderImageToBytes.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "tavri/ms/FileBytes.h"
#include "tavri/ms/images/IntensityImage.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer::imzml {

namespace {

/// "%%%%-%%%%-%%%%-%%%%.png", each % a random hexadecimal digit.
std::string renderImageTemporaryName() {
  static const char kDigits[] = "0123456789abcdef";
  std::random_device device;
  std::mt19937_64 random(device());
  std::string name;
  for (int group = 0; group < 4; ++group) {
    if (group > 0) {
      name += '-';
    }
    for (int digit = 0; digit < 4; ++digit) {
      name += kDigits[random() % 16];
    }
  }
  return name + ".png";
}

}  // namespace

ImageRecord renderImageToBytes(images::IntensityImage& image) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / renderImageTemporaryName();
  // Removes the file on return and also when saving or reading throws. The error_code overload
  // keeps a failed removal from throwing in the destructor.
  struct RemoveOnExit {
    const std::filesystem::path& path;
    ~RemoveOnExit() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } removeOnExit{path};
  const std::string utf8Path = utils::local8BitToUtf8(path.string());
  image.save(utf8Path);
  // The bytes are read before removeOnExit is destroyed, so the file still exists here.
  return readFileBytes(utf8Path);
}

}  // namespace tavri::ms::importer::imzml
