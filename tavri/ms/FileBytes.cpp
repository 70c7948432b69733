#include "tavri/ms/FileBytes.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tavri::ms {

ImageRecord readFileBytes(const std::string& fileName) {
  const std::runtime_error failure("Error reading file: " + fileName);
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw failure;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw failure;
  in.seekg(0, std::ios::beg);
  ImageRecord record;
  record.bytes.resize(static_cast<std::size_t>(size));
  // A short read would leave zeros where the file's bytes belong.
  if (size > 0 && (!in.read(record.bytes.data(), size) || in.gcount() != size)) throw failure;
  record.type = std::filesystem::path(fileName).extension().string();
  return record;
}

}  // namespace tavri::ms
