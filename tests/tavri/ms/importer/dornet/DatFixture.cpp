#include "tests/tavri/ms/importer/dornet/DatFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace tavri::ms::importer::dornet::test {

namespace {

void datFixturePut(std::string& bytes, std::size_t offset, const std::string& value) {
  bytes.replace(offset, value.size(), value);
}

std::string datFixtureDouble(double value) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}

}  // namespace

DatFixture::DatFixture(std::int32_t version, std::int32_t firstX, std::int32_t firstY, std::int32_t countX,
                       std::int32_t countY, std::int32_t pointsPerSpectrum, double firstMz, double lastMz)
    : header_(48, '\0'),
      version_(version),
      firstX_(firstX),
      firstY_(firstY),
      countX_(countX),
      pointsPerSpectrum_(pointsPerSpectrum),
      gridSpots_(static_cast<std::uint64_t>(countX) * static_cast<std::uint64_t>(countY)) {
  datFixturePut(header_, 0, int32Bytes(48));
  datFixturePut(header_, 4, int32Bytes(version));
  datFixturePut(header_, 8, int32Bytes(firstX));
  datFixturePut(header_, 12, int32Bytes(firstY));
  datFixturePut(header_, 16, int32Bytes(countX));
  datFixturePut(header_, 20, int32Bytes(countY));
  datFixturePut(header_, 24, int32Bytes(pointsPerSpectrum));
  datFixturePut(header_, 28, "RSVD");
  datFixturePut(header_, 32, datFixtureDouble(firstMz));
  datFixturePut(header_, 40, datFixtureDouble(lastMz));
  auto entries = static_cast<std::size_t>(countX) * static_cast<std::size_t>(countY);
  if (pointsPerSpectrum == 0) ++entries;
  if (version == 514 || version == 515) ++entries;
  table_.assign(entries, 0);
  // The trailing entries are read but not used: non-zero values show that.
  for (std::size_t i = static_cast<std::size_t>(countX) * countY; i < entries; ++i) table_[i] = 0xDEADBEEF;
}

std::uint64_t DatFixture::tableIndex(std::int32_t x, std::int32_t y) const {
  return static_cast<std::uint64_t>(y - firstY_) * static_cast<std::uint64_t>(countX_) + static_cast<std::uint64_t>(x - firstX_);
}

DatFixture& DatFixture::peaks(std::int32_t x, std::int32_t y, const std::vector<std::pair<float, float>>& values) {
  return block(x, y, peakBlock(values, version_ >= 513));
}

DatFixture& DatFixture::intensities(std::int32_t x, std::int32_t y, const std::vector<float>& values) {
  return block(x, y, floatBytes(values));
}

DatFixture& DatFixture::block(std::int32_t x, std::int32_t y, const std::string& bytes) {
  blocks_[tableIndex(x, y)] = bytes;
  return *this;
}

DatFixture& DatFixture::blockAt(std::int32_t x, std::int32_t y, std::uint64_t offset, const std::string& bytes) {
  table_[tableIndex(x, y)] = static_cast<std::uint32_t>(offset);
  placed_.emplace_back(offset, bytes);
  return *this;
}

DatFixture& DatFixture::entry(std::int32_t x, std::int32_t y, std::uint32_t value) {
  table_[tableIndex(x, y)] = value;
  return *this;
}

DatFixture& DatFixture::headerField(int offset, std::int32_t value) {
  datFixturePut(header_, static_cast<std::size_t>(offset), int32Bytes(value));
  return *this;
}

DatFixture& DatFixture::fillFixedLength(float value) {
  filled_ = true;
  fillValue_ = value;
  return *this;
}

DatFixture& DatFixture::cutEnd(std::uint64_t bytes) {
  cut_ = bytes;
  return *this;
}

std::string DatFixture::write(const std::string& path) const {
  auto table = table_;
  std::string blocks;
  const std::uint64_t start = header_.size() + table.size() * 4;
  for (const auto& [index, bytes] : blocks_) {
    table[index] = static_cast<std::uint32_t>(start + blocks.size());
    blocks += bytes;
  }
  const std::uint64_t blockSize = static_cast<std::uint64_t>(pointsPerSpectrum_) * 4;
  if (filled_) {
    for (std::uint64_t i = 0; i < gridSpots_; ++i) table[i] = static_cast<std::uint32_t>(start + i * blockSize);
  }
  std::string tableBytes;
  for (const auto entry : table) tableBytes += int32Bytes(static_cast<std::int32_t>(entry));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << header_ << tableBytes << blocks;
    if (filled_) {
      const auto block = floatBytes(std::vector<float>(static_cast<std::size_t>(pointsPerSpectrum_), fillValue_));
      for (std::uint64_t i = 0; i < gridSpots_; ++i) out << block;
    }
    for (const auto& [offset, bytes] : placed_) {
      out.seekp(static_cast<std::streamoff>(offset));
      out << bytes;
    }
  }
  if (cut_ > 0) std::filesystem::resize_file(path, std::filesystem::file_size(path) - cut_);
  return path;
}

std::string DatFixture::pathBeside(const std::string& sequencePath) {
  return std::filesystem::path(sequencePath).replace_extension(".dat").string();
}

std::string DatFixture::int32Bytes(std::int32_t value) {
  std::string bytes(4, '\0');
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

std::string DatFixture::floatBytes(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

std::string DatFixture::peakBlock(const std::vector<std::pair<float, float>>& peaks, bool withRecord) {
  std::vector<float> mz;
  std::vector<float> intensity;
  for (const auto& [m, i] : peaks) {
    mz.push_back(m);
    intensity.push_back(i);
  }
  auto bytes = int32Bytes(static_cast<std::int32_t>(peaks.size())) + floatBytes(mz) + floatBytes(intensity);
  if (withRecord) bytes += std::string(80, '\x5A');
  return bytes;
}

}  // namespace tavri::ms::importer::dornet::test
