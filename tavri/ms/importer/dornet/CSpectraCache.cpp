/*
 * Opens a reduced-spectra file, checks its header and offset table against the file size, and then
 * reads single spectra by grid position. The table holds only the low halves of the block offsets,
 * so opening also walks the spots in the order of the sequence's areas to restore the full 64-bit
 * offsets. Reading a spectrum looks up that offset and takes the peak-list or the fixed-length
 * path, depending on whether the header's point count is 0. File access goes through one bounded
 * read on a shared stream, so reads change the object's state.
 */
#include "tavri/ms/importer/dornet/CSpectraCache.h"

#include <cstring>
#include <iostream>
#include <limits>

#include "tavri/ms/importer/dornet/SequenceFile.h"
#include "tavri/ms/importer/dornet/truncateToInteger.h"

namespace tavri::ms::importer::dornet {

namespace {

constexpr std::uint64_t kCSpectraCacheHeaderSize = 48;
// Six doubles and 32 further bytes after the intensities of a peak list from version 513 on.
constexpr std::uint64_t kCSpectraCacheRecordSize = 80;

// Builds the number from little-endian bytes whatever the processor's own order: 01 02 00 00 gives
// 0x0201, which is 513. Four bytes of FF give -1, which the header checks can then refuse.
std::int32_t cSpectraCacheInt32(const unsigned char* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return static_cast<std::int32_t>(value);
}

// Assembles the 64 bits in the same way and copies them into the double, since reading the integer
// through a double pointer would break the aliasing rules.
double cSpectraCacheDouble(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  double result = 0.0;
  std::memcpy(&result, &value, sizeof result);
  return result;
}

// Returns false so that a caller can report and fail in one statement.
bool cSpectraCacheFail(const std::string& line) {
  std::cout << line << std::endl;
  return false;
}

}  // namespace

CSpectraCache::~CSpectraCache() { close(); }

// The size has to be known before the header is read, because readAt refuses offsets at or beyond
// fileSize_. The header in turn fixes the length of the table, and the table is needed to rebuild
// the offsets.
bool CSpectraCache::open(const std::string& datPath, const std::string& sequencePath) {
  close();
  file_.open(datPath, std::ios::binary);
  if (!file_.is_open()) return false;
  file_.seekg(0, std::ios::end);
  const auto end = file_.tellg();
  fileSize_ = end < 0 ? 0 : static_cast<std::uint64_t>(end);
  if (!readHeader() || !readTable()) {
    close();
    return false;
  }
  // A fixed-length spectrum is read into this one buffer, in every version.
  if (header_.pointsPerSpectrum > 0) buffer_.resize(static_cast<std::size_t>(header_.pointsPerSpectrum));
  // An unreadable sequence file throws from here; the half-opened state is released before the
  // exception goes on to the caller.
  try {
    rebuildOffsets(sequencePath);
  } catch (...) {
    close();
    throw;
  }
  return true;
}

// The fields are decoded one by one from their byte positions, so the layout of Header in memory
// does not matter. Bytes 28 to 31 are not used.
bool CSpectraCache::readHeader() {
  unsigned char bytes[kCSpectraCacheHeaderSize];
  if (readAt(0, bytes, sizeof bytes) != sizeof bytes) return false;
  header_.headerSize = cSpectraCacheInt32(bytes);
  header_.version = cSpectraCacheInt32(bytes + 4);
  header_.firstX = cSpectraCacheInt32(bytes + 8);
  header_.firstY = cSpectraCacheInt32(bytes + 12);
  header_.countX = cSpectraCacheInt32(bytes + 16);
  header_.countY = cSpectraCacheInt32(bytes + 20);
  header_.pointsPerSpectrum = cSpectraCacheInt32(bytes + 24);
  header_.firstMz = cSpectraCacheDouble(bytes + 32);
  header_.lastMz = cSpectraCacheDouble(bytes + 40);
  const auto version = header_.version;
  if (header_.headerSize != static_cast<std::int32_t>(kCSpectraCacheHeaderSize)) return false;
  if (version != 256 && (version < 512 || version > 515)) return false;
  if (header_.firstX < 0 || header_.firstY < 0 || header_.countX < 1 || header_.countY < 1) return false;
  // A point count of 0 marks a file of peak lists, which version 256 may not contain.
  if (header_.pointsPerSpectrum < 0 || (version == 256 && header_.pointsPerSpectrum < 1)) return false;
  // The last grid position must still be a 32-bit index.
  constexpr auto kMax = std::int64_t{std::numeric_limits<std::int32_t>::max()};
  // The sum is formed in 64 bits so that it cannot overflow: a first position of 2147483647 passes
  // with a count of 1 and fails with a count of 2.
  if (std::int64_t{header_.firstX} + header_.countX - 1 > kMax) return false;
  if (std::int64_t{header_.firstY} + header_.countY - 1 > kMax) return false;
  // No spectrum could be read whole: nothing is allocated for it.
  return std::uint64_t(header_.pointsPerSpectrum) * 4 <= fileSize_;
}

// Peak-list files have one entry more than the grid, and versions 514 and 515 another one: a 100
// by 50 grid of peak lists in version 514 has 5002 entries. The extra ones lie behind the grid,
// where tableIndex does not reach.
bool CSpectraCache::readTable() {
  auto entries = std::uint64_t(header_.countX) * std::uint64_t(header_.countY);
  if (header_.pointsPerSpectrum == 0) ++entries;
  if (header_.version == 514 || header_.version == 515) ++entries;
  // The whole header has been read by now, so the subtraction cannot go below zero. Checking here
  // keeps a huge grid in a damaged header from causing a huge allocation.
  if (entries > (fileSize_ - kCSpectraCacheHeaderSize) / 4) return false;
  table_.resize(static_cast<std::size_t>(entries));
  if (readAt(kCSpectraCacheHeaderSize, table_.data(), entries * 4) != entries * 4) return false;
  for (auto& entry : table_) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
    entry = static_cast<std::uint32_t>(cSpectraCacheInt32(bytes));
  }
  return true;
}

// The spots with a block are listed area by area in the sequence's area order, row-major within
// an area; the offsets grow along that order, so each step down in the low 32 bits is a wrap.
void CSpectraCache::rebuildOffsets(const std::string& sequencePath) {
  const SequenceFile sequence(sequencePath);
  const auto& areas = sequence.getAreas();
  std::vector<std::vector<std::uint64_t>> lists(areas.size());
  // The counters are 64 bits wide because the last position may be the largest 32-bit number, and
  // a 32-bit counter would overflow when stepping past it.
  for (std::int64_t y = header_.firstY; y < std::int64_t{header_.firstY} + header_.countY; ++y) {
    for (std::int64_t x = header_.firstX; x < std::int64_t{header_.firstX} + header_.countX; ++x) {
      const auto index = static_cast<std::uint64_t>(tableIndex(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
      // A zero entry means that the spot has no block, so it must not take part in the search for
      // wraps, where it would look like a step down.
      if (table_[index] == 0) continue;
      const auto world = sequence.toWorld(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      const PolygonSet::Point point{static_cast<double>(truncateToInt32(world.x)),
                                    static_cast<double>(truncateToInt32(world.y))};
      // The first area that contains the point takes the spot, so no spot is listed twice. A spot
      // in none of the areas keeps offset 0 and counts as having no spectrum.
      for (std::size_t a = 0; a < areas.size(); ++a) {
        if (areas[a]->getPolygons().containsPoint(point)) {
          lists[a].push_back(index);
          break;
        }
      }
    }
  }
  offsets_.assign(table_.size(), 0);
  std::uint64_t high = 0;
  std::uint32_t previous = 0;
  for (const auto& list : lists) {
    for (const auto index : list) {
      const auto low = table_[index];
      // If 4294967000 is followed by 500, the second block lies past 4 GiB: high becomes
      // 4294967296 and the offset 4294967796. The count of wraps carries over from one area to the
      // next.
      if (low < previous) high += std::uint64_t(1) << 32;
      offsets_[index] = static_cast<std::int64_t>(high + low);
      previous = low;
    }
  }
}

// Swapping with empty vectors gives their memory back, which clear() need not do. An empty
// offsets_ is also what tells hasSpectrum that nothing is open.
void CSpectraCache::close() {
  if (file_.is_open()) file_.close();
  file_.clear();
  fileSize_ = 0;
  header_ = Header();
  std::vector<std::uint32_t>().swap(table_);
  std::vector<float>().swap(buffer_);
  std::vector<std::int64_t>().swap(offsets_);
}

// The last positions are inclusive. With nothing open the header is all zeros, so they come out as
// -1, before the first ones.
CSpectraCache::Bounds CSpectraCache::getBounds() const {
  Bounds bounds;
  bounds.firstX = header_.firstX;
  bounds.firstY = header_.firstY;
  bounds.lastX = header_.firstX + header_.countX - 1;
  bounds.lastY = header_.firstY + header_.countY - 1;
  bounds.pointsPerSpectrum = header_.pointsPerSpectrum;
  bounds.firstMz = header_.firstMz;
  bounds.lastMz = header_.lastMz;
  return bounds;
}

// With the grid starting at (10, 5) and 100 columns, the spot (12, 6) is in row 1, column 2 and
// gets index 102. Differences are taken in 64 bits so that they cannot overflow.
std::int64_t CSpectraCache::tableIndex(std::int32_t x, std::int32_t y) const {
  if (x < header_.firstX || y < header_.firstY) return -1;
  const auto column = std::int64_t{x} - header_.firstX;
  const auto row = std::int64_t{y} - header_.firstY;
  if (column >= header_.countX || row >= header_.countY) return -1;
  return row * header_.countX + column;
}

bool CSpectraCache::hasSpectrum(const CSpectrum& spectrum) const {
  if (offsets_.empty()) return false;
  const auto index = tableIndex(spectrum.position.x, spectrum.position.y);
  return index >= 0 && table_[static_cast<std::size_t>(index)] != 0 && offsets_[static_cast<std::size_t>(index)] != 0;
}

// The grid is checked before hasSpectrum so that a position outside it is reported, while a spot
// without a block fails without a line. The mass bounds are set only after a successful read.
bool CSpectraCache::readSpectrum(CSpectrum& spectrum) {
  if (!file_.is_open()) return cSpectraCacheFail("No File");
  const auto index = tableIndex(spectrum.position.x, spectrum.position.y);
  if (index < 0) return cSpectraCacheFail("out of bounds");
  if (!hasSpectrum(spectrum)) return false;
  const auto offset = static_cast<std::uint64_t>(offsets_[static_cast<std::size_t>(index)]);
  const bool read = header_.pointsPerSpectrum == 0 ? readPeakList(offset, spectrum) : readFixedLength(offset, spectrum);
  if (!read) return false;
  spectrum.firstMz = header_.firstMz;
  spectrum.lastMz = header_.lastMz;
  return true;
}

// The count is checked against the bytes the file still holds before anything is sized by it.
bool CSpectraCache::readPeakList(std::uint64_t offset, CSpectrum& spectrum) {
  unsigned char countBytes[4];
  if (readAt(offset, countBytes, 4) != 4) return cSpectraCacheFail("Corrupt File");
  const auto count = static_cast<std::uint32_t>(cSpectraCacheInt32(countBytes));
  if (count == 0) return cSpectraCacheFail("Corrupt File");
  const std::uint64_t valueBytes = std::uint64_t(count) * 4;
  const std::uint64_t start = offset + 4;
  // The first test keeps the subtraction from going below zero. A count of 3 needs 24 bytes after
  // the count: 12 for the masses and 12 for the intensities.
  if (start > fileSize_ || 2 * valueBytes > fileSize_ - start) return cSpectraCacheFail("Wrong Read");
  // From here on a failure leaves the record's arrays already changed, so they must not be used
  // after a false result.
  spectrum.mzValues.resize(count);
  spectrum.intensities.resize(count);
  auto read = readAt(start, spectrum.mzValues.data(), valueBytes);
  read += readAt(start + valueBytes, spectrum.intensities.data(), valueBytes);
  if (read != 2 * valueBytes) return cSpectraCacheFail("Wrong Read");
  // The values are little-endian floats, as this processor holds them.
  if (header_.version >= 513) {
    // The record is read only to prove that its 80 bytes are there; its contents are not passed
    // on.
    unsigned char record[kCSpectraCacheRecordSize];
    if (readAt(start + 2 * valueBytes, record, sizeof record) != sizeof record) {
      return cSpectraCacheFail("Read wrong amount of bytes");
    }
  }
  return true;
}

// The length comes from buffer_, which open sized to the header's point count. The mass list is
// emptied because these files store intensities only, and values from an earlier peak list must
// not remain.
bool CSpectraCache::readFixedLength(std::uint64_t offset, CSpectrum& spectrum) {
  const std::uint64_t expected = buffer_.size() * 4;
  const auto read = readAt(offset, buffer_.data(), expected);
  if (read != expected) {
    return cSpectraCacheFail("eTOF read to less bytes: " + std::to_string(read) + " of " + std::to_string(expected));
  }
  spectrum.intensities.assign(buffer_.begin(), buffer_.end());
  spectrum.mzValues.clear();
  return true;
}

std::uint64_t CSpectraCache::readAt(std::uint64_t offset, void* bytes, std::uint64_t length) {
  if (offset >= fileSize_) return 0;
  // A read that ran into the end of the file leaves error flags on the stream, and without
  // clearing them every later seek would fail. A short read is not an error here: callers compare
  // the returned number with what they asked for.
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(offset));
  if (!file_) return 0;
  file_.read(static_cast<char*>(bytes), static_cast<std::streamsize>(length));
  return static_cast<std::uint64_t>(file_.gcount());
}

}  // namespace tavri::ms::importer::dornet
