/*
 * Writes the binary half of the export in one forward pass and returns the map of it that the
 * document is later built from. Each block goes through one helper that writes it, adds it to the
 * running digest and notes its offset, so the three cannot drift apart. A single byte buffer is
 * reused for all blocks. The digest is filled in only when the pass reaches its end, so its
 * absence marks an incomplete file.
 */
#include "tavri/ms/exporter/imzml/writeIbd.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/exporter/imzml/Source.h"
#include "tavri/ms/importer/imzml/ImzmlValues.h"
#include "tavri/utils/Md5.h"
#include "tavri/utils/Uuid.h"

namespace tavri::ms::exporter::imzml {

namespace {

// Little-endian bytes of each value, whatever the machine's byte order.
template <typename Bits, typename Value>
void writeIbdEncode(const std::vector<Value>& values, std::vector<unsigned char>& bytes) {
  // The copy below moves the raw bit pattern, so both types must have the same width.
  static_assert(sizeof(Bits) == sizeof(Value));
  bytes.resize(values.size() * sizeof(Value));
  unsigned char* out = bytes.data();
  for (const Value value : values) {
    Bits bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Shifting the integer puts the lowest byte first on any machine: 1.0f has the bits 0x3F800000
    // and is written as 00 00 80 3F.
    for (std::size_t k = 0; k < sizeof(Bits); ++k) {
      *out++ = static_cast<unsigned char>(bits >> (8 * k));
    }
  }
}

// Writes the bytes, digests them and records where they lie.
ExternalArray writeIbdBlock(std::ostream& stream, utils::Md5& md5, const std::vector<unsigned char>& bytes,
                            std::uint64_t count, std::uint64_t& offset) {
  // A failed write is not noticed here; writeIbd tests the stream after each spectrum.
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Md5 takes 32-bit lengths: one spectrum's block may exceed them.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  // A block of 2.5 GiB is digested in pieces of 1, 1 and 0.5 GiB, with the same result as in one
  // go. An empty block skips the loop but still gets an entry.
  for (std::size_t start = 0; start < bytes.size(); start += kPiece) {
    const std::size_t length = std::min(kPiece, bytes.size() - start);
    md5.update(bytes.data() + start, static_cast<std::uint32_t>(length));
  }
  // Record the offset before advancing it, as it must name the block's first byte.
  const ExternalArray array{count, bytes.size(), offset};
  offset += bytes.size();
  return array;
}

}  // namespace

IbdLayout writeIbd(const Source& source, std::ostream& stream, Callback& callback) {
  callback.status(0, 0, "Writing .idb file");
  IbdLayout layout;
  const importer::imzml::Uuid uuid = importer::imzml::readUuid(utils::generateUuid());
  std::copy(uuid.begin(), uuid.end(), layout.identifier.begin());
  utils::Md5 md5;
  const std::vector<unsigned char> identifier(layout.identifier.begin(), layout.identifier.end());
  std::uint64_t offset = 0;
  // The identifier's place is not recorded, but it moves offset to 16. With three values per
  // spectrum, the first m/z block then lies at 16 with 24 bytes and the first intensity block at
  // 40 with 12.
  writeIbdBlock(stream, md5, identifier, identifier.size(), offset);

  const std::uint64_t n = source.getSpectrumCount();
  std::vector<unsigned char> bytes;
  for (std::uint64_t i = 0; i < n; ++i) {
    const ExportSpectrum spectrum = source.getSpectrum(i);
    if (!source.isContinuous() || i == 0) {
      writeIbdEncode<std::uint64_t>(spectrum.mzValues, bytes);
      layout.mzArrays.push_back(writeIbdBlock(stream, md5, bytes, spectrum.mzValues.size(), offset));
    }
    writeIbdEncode<std::uint32_t>(spectrum.intensities, bytes);
    layout.intensityArrays.push_back(writeIbdBlock(stream, md5, bytes, spectrum.intensities.size(), offset));
    layout.pixelPositions.push_back(spectrum.pixelPosition);
    layout.worldPositions.push_back(spectrum.worldPosition);
    layout.spotIds.push_back(spectrum.spotId);

    // Asked only after the spectrum is fully recorded, so the per-spectrum lists have equal
    // lengths even on a stop. For 25 spectra the calls come at 0, 40 and 80 percent.
    if (i % 10 == 0 && callback.progress(static_cast<double>(i) * 100 / static_cast<double>(n))) {
      return layout;
    }
    if (stream.fail()) {
      callback.error("Error writing idb file");
      return layout;
    }
  }
  if (stream.fail()) {  // also a file of the identifier alone
    callback.error("Error writing idb file");
    return layout;
  }
  // The digest must be closed before it can be read.
  md5.finalize();
  layout.digest = md5.getDigest();
  return layout;
}

}  // namespace tavri::ms::exporter::imzml
