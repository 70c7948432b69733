/*
 * Computes the digest of one peak-list row by feeding its fields to MD5 in a fixed order. Reader
 * and writer must agree on that order and on the byte form of each field, since no lengths or
 * separators go in between.
 */
#include "tavri/ms/importer/dornet/peakListChecksum.h"

#include "tavri/utils/Md5.h"

namespace tavri::ms::importer::dornet {

const char kPeakListCheckText[7] = {'T', 'a', 'v', 'r', 'i', 'P', 'L'};

std::uint64_t peakListCheckNumber(std::int32_t id) {
  // A stand-in (see the header): the id spread over all 64 bits by the golden-ratio constant.
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(id)) * 0x9E3779B97F4A7C15ULL;
}

std::vector<unsigned char> peakListChecksum(const std::string& spotName, const unsigned char* intensities,
                                            std::uint32_t intensityBytes, const std::string& acquisitionDateTime,
                                            std::int32_t id) {
  utils::Md5 md5;
  md5.update(spotName);
  // An empty blob adds nothing to the digest, and its pointer is then not used.
  if (intensityBytes > 0) md5.update(intensities, intensityBytes);
  md5.update(acquisitionDateTime);
  unsigned char number[8];
  auto value = peakListCheckNumber(id);
  // Shifting emits the lowest byte first on any host: 0x0102 becomes 02 01 followed by six zero
  // bytes.
  for (auto& byte : number) {
    byte = static_cast<unsigned char>(value & 0xFF);
    value >>= 8;
  }
  md5.update(number, sizeof number);
  md5.update(reinterpret_cast<const unsigned char*>(kPeakListCheckText), sizeof kPeakListCheckText);
  md5.finalize();
  return md5.getDigest();
}

}  // namespace tavri::ms::importer::dornet
