#pragma once

#include <cstdint>
#include <fstream>  // for the open file
#include <string>
#include <vector>

#include "tavri/ms/importer/dornet/CSpectrum.h"

namespace tavri::ms::importer::dornet {

/// Reader of a reduced-spectra file (".dat"): a 48-byte header, a table of the low 32 bits of
/// every spot's block offset (row-major over one spot grid) and the spectrum blocks, either
/// peak lists or fixed-length intensity vectors on one linear axis. Only read, never written.
///
/// The table keeps 32 bits of offsets that may pass 4 GiB: the blocks are stored measurement
/// area by measurement area, row-major within each, so a wrap-around of 2^32 is counted
/// wherever an entry is smaller than the one before it in that order.
class CSpectraCache {
public:
  struct Bounds {
    std::int32_t firstX = 0;
    std::int32_t firstY = 0;
    std::int32_t lastX = 0;
    std::int32_t lastY = 0;
    std::int32_t pointsPerSpectrum = 0;
    double firstMz = 0.0;
    double lastMz = 0.0;
  };

  CSpectraCache() = default;
  CSpectraCache(const CSpectraCache&) = delete;
  CSpectraCache& operator=(const CSpectraCache&) = delete;
  virtual ~CSpectraCache();

  /// Opens the file (path in the local 8-bit encoding) and numbers its blocks by the areas of
  /// the sequence file (UTF-8 path; its errors propagate). False, with everything released,
  /// for a short or invalid header, a negative point count, a table or a fixed-length
  /// spectrum that cannot fit in the file, or a grid beyond the 32-bit range.
  bool open(const std::string& datPath, const std::string& sequencePath);
  /// Harmless when nothing is open.
  void close();

  Bounds getBounds() const;
  /// True when the record's spot lies in the grid and has a block.
  bool hasSpectrum(const CSpectrum& spectrum) const;
  /// Fills the record from its spot's block. A failure leaves false and one line on standard
  /// output ("No File", "out of bounds", "Corrupt File", "Wrong Read", "Read wrong amount of
  /// bytes", "eTOF read to less bytes: <read> of <expected>"); a spot without a block fails
  /// silently. Nothing is read beyond the file or allocated beyond its size.
  bool readSpectrum(CSpectrum& spectrum);

private:
  struct Header {
    std::int32_t headerSize = 0;
    std::int32_t version = 0;
    std::int32_t firstX = 0;
    std::int32_t firstY = 0;
    std::int32_t countX = 0;
    std::int32_t countY = 0;
    std::int32_t pointsPerSpectrum = 0;
    double firstMz = 0.0;
    double lastMz = 0.0;
  };

  bool readHeader();
  bool readTable();
  void rebuildOffsets(const std::string& sequencePath);
  /// The table index of the spot, or -1 outside the grid.
  std::int64_t tableIndex(std::int32_t x, std::int32_t y) const;
  bool readPeakList(std::uint64_t offset, CSpectrum& spectrum);
  bool readFixedLength(std::uint64_t offset, CSpectrum& spectrum);
  /// Reads up to length bytes at offset; the number read.
  std::uint64_t readAt(std::uint64_t offset, void* bytes, std::uint64_t length);

  Header header_;
  std::vector<std::uint32_t> table_;
  std::vector<float> buffer_;
  std::ifstream file_;
  std::uint64_t fileSize_ = 0;
  std::vector<std::int64_t> offsets_;
};

}  // namespace tavri::ms::importer::dornet
