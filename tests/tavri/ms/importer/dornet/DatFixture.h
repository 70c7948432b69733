#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavri::ms::importer::dornet::test {

/// Writes a reduced-spectra file (".dat") byte by byte: the header, the offset table and the
/// spectrum blocks, which follow the table in the table's (row-major) order. Every forged
/// variant is one call.
class DatFixture {
public:
  DatFixture(std::int32_t version, std::int32_t firstX, std::int32_t firstY, std::int32_t countX, std::int32_t countY,
             std::int32_t pointsPerSpectrum, double firstMz = 0.0, double lastMz = 0.0);

  /// A peak list (m/z, intensity) at the spot; from version 513 on with its 80-byte record.
  DatFixture& peaks(std::int32_t x, std::int32_t y, const std::vector<std::pair<float, float>>& peaks);
  /// A fixed-length spectrum at the spot.
  DatFixture& intensities(std::int32_t x, std::int32_t y, const std::vector<float>& values);
  /// Any bytes as the spot's block.
  DatFixture& block(std::int32_t x, std::int32_t y, const std::string& bytes);
  /// A block at an absolute file offset, its low 32 bits in the table; the file has a hole
  /// before it.
  DatFixture& blockAt(std::int32_t x, std::int32_t y, std::uint64_t offset, const std::string& bytes);
  /// A table entry as given, without a block.
  DatFixture& entry(std::int32_t x, std::int32_t y, std::uint32_t value);
  /// Overwrites the 32-bit header field at the byte offset.
  DatFixture& headerField(int offset, std::int32_t value);
  /// Every grid spot holds a fixed-length spectrum of the value, written while the file is
  /// written (for files larger than memory).
  DatFixture& fillFixedLength(float value);
  /// The written file ends that many bytes early.
  DatFixture& cutEnd(std::uint64_t bytes);

  /// Writes the file; returns its path.
  std::string write(const std::string& path) const;

  /// The ".dat" path beside the sequence file.
  static std::string pathBeside(const std::string& sequencePath);
  /// The bytes of values in the file's little-endian form.
  static std::string int32Bytes(std::int32_t value);
  static std::string floatBytes(const std::vector<float>& values);
  /// A peak-list block: count, m/z values, intensities and, when asked, the 80-byte record.
  static std::string peakBlock(const std::vector<std::pair<float, float>>& peaks, bool withRecord);

private:
  std::uint64_t tableIndex(std::int32_t x, std::int32_t y) const;

  std::string header_;
  std::int32_t version_;
  std::int32_t firstX_;
  std::int32_t firstY_;
  std::int32_t countX_;
  std::vector<std::uint32_t> table_;
  std::map<std::uint64_t, std::string> blocks_;
  std::vector<std::pair<std::uint64_t, std::string>> placed_;
  std::uint64_t cut_ = 0;
  std::int32_t pointsPerSpectrum_;
  std::uint64_t gridSpots_;
  bool filled_ = false;
  float fillValue_ = 0.0f;
};

}  // namespace tavri::ms::importer::dornet::test
