#include "tavri/ms/FileBytes.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <system_error>

namespace tavri::ms {

ImageRecord readFileBytes(const std::string& fileName) {
  const std::runtime_error failure("Error reading file: " + fileName);
  // A directory opens on Linux and reports a size it cannot deliver.
  std::error_code error;
  if (std::filesystem::is_directory(fileName, error)) throw failure;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw failure;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0 || !in) throw failure;
  ImageRecord record;
  try {
    record.bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    throw failure;
  } catch (const std::length_error&) {
    throw failure;
  }
  // A short read would leave zeros where the file's bytes belong.
  if (size > 0 && (!in.read(record.bytes.data(), size) || in.gcount() != size)) throw failure;
  record.type = std::filesystem::path(fileName).extension().string();
  return record;
}

}  // namespace tavri::ms
