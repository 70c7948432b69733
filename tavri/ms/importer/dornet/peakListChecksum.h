#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavri::ms::importer::dornet {

// The row check of a peak-list database: an MD5 digest over the row's spot name, its raw
// intensity blob, the acquisition time of the database, an 8-byte little-endian number derived
// from the row id and a fixed 7-byte text, compared with the row's "BH" blob.
//
// The derivation of the number and the text belong to the acquisition software that writes
// these databases and are not known here. The values below are our own stand-ins, used alike
// by the reader and by the tests' generator: until the real values replace them, databases
// written by the acquisition software will not verify and will be refused.

/// The fixed text, 7 bytes without a terminator.
extern const char kPeakListCheckText[7];

/// The number fed to the digest for the row id.
std::uint64_t peakListCheckNumber(std::int32_t id);

/// The 16 digest bytes a row with these values must carry in "BH".
std::vector<unsigned char> peakListChecksum(const std::string& spotName, const unsigned char* intensities,
                                            std::uint32_t intensityBytes, const std::string& acquisitionDateTime,
                                            std::int32_t id);

}  // namespace tavri::ms::importer::dornet
