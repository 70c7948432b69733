/*
 * Checks the bytes and the returned layout of writeIbd(), which streams a source into the binary
 * half of an imzML pair. The file starts with a 16-byte identifier, followed by m/z values as
 * doubles and intensities as floats; the layout records count, byte length and offset of each
 * array, and the MD5 digest of all bytes written. In-memory sources with predictable values let
 * the tests compute offsets by hand. A run that is cancelled or fails returns the arrays reached
 * so far and an empty digest.
 */
#include "tavri/ms/exporter/imzml/writeIbd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tavri/utils/Md5.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/exporter/imzml/ExportFiles.h"
#include "tests/tavri/ms/exporter/imzml/MemorySource.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::exporter::imzml {
namespace {

using tavri::test::RecordingCallback;
using test::MemorySource;
using testing::ElementsAre;

std::vector<unsigned char> writeIbdMd5(const std::string& bytes) {
  utils::Md5 md5;
  md5.update(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
  md5.finalize();
  return md5.getDigest();
}

// The little-endian value at a byte offset.
template <typename Value, typename Bits>
Value writeIbdValueAt(const std::string& bytes, std::size_t offset) {
  Bits bits = 0;
  for (std::size_t k = 0; k < sizeof(Bits); ++k) {
    bits |= static_cast<Bits>(static_cast<unsigned char>(bytes.at(offset + k))) << (8 * k);
  }
  Value value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

TEST(WriteIbd, ContinuousModeWritesOneMzArrayAndTheIntensitiesBackToBack) {
  tavri::test::TempDir dir;
  MemorySource source(3, 1000);
  RecordingCallback callback;
  IbdLayout layout;
  {
    std::ofstream stream(dir.file("a.ibd"), std::ios::binary);
    layout = writeIbd(source, stream, callback);
  }
  const std::string bytes = test::exportFileBytes(dir.file("a.ibd"));
  ASSERT_EQ(bytes.size(), 20016U);  // 16 + 8 × 1,000 + 3 × 4 × 1,000
  EXPECT_THAT(layout.mzArrays, ElementsAre(ExternalArray{1000, 8000, 16}));
  EXPECT_THAT(layout.intensityArrays,
              ElementsAre(ExternalArray{1000, 4000, 8016}, ExternalArray{1000, 4000, 12016},
                          ExternalArray{1000, 4000, 16016}));
  // Value k of the m/z array is 100 + k, and value k of spectrum n is 1000 × n + k, so the last
  // m/z is 1099 and value 7 of spectrum 2 is 2007.
  EXPECT_EQ((writeIbdValueAt<double, std::uint64_t>(bytes, 16 + 8 * 999)), 1099.0);
  EXPECT_EQ((writeIbdValueAt<float, std::uint32_t>(bytes, 16016 + 4 * 7)), 2007.0F);
  EXPECT_EQ(std::string(bytes, 0, 16), std::string(layout.identifier.begin(), layout.identifier.end()));
  EXPECT_EQ(layout.identifier[6] >> 4, 4);       // version 4
  EXPECT_EQ(layout.identifier[8] & 0xC0, 0x80);  // variant bits 10
  EXPECT_EQ(layout.digest, writeIbdMd5(bytes));
  EXPECT_THAT(layout.spotIds, ElementsAre("10", "11", "12"));
  EXPECT_EQ(layout.pixelPositions.at(2)(0), 3);
  EXPECT_EQ(layout.worldPositions.at(1)(0), 13.5);
  EXPECT_THAT(callback.statuses_, ElementsAre("Writing .idb file"));
  EXPECT_TRUE(callback.errors_.empty());
}

TEST(WriteIbd, TheDigestEqualsMd5sumOfTheFileOnDisk) {
  tavri::test::TempDir dir;
  RecordingCallback callback;
  IbdLayout layout;
  {
    std::ofstream stream(dir.file("a.ibd"), std::ios::binary);
    // The file has 16 + 8 × 37 + 4 × 4 × 37 = 904 bytes, which is 14 MD5 blocks of 64 and 8 bytes
    // more, so the padding of a partial block is covered too.
    layout = writeIbd(MemorySource(4, 37), stream, callback);
  }
  int status = 0;
  const std::string printed = tavri::test::commandOutput("md5sum '" + dir.file("a.ibd") + "'", status);
  ASSERT_EQ(status, 0) << printed;
  std::string hex;
  for (const unsigned char byte : layout.digest) {
    static const char* digits = "0123456789abcdef";
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  EXPECT_EQ(printed.substr(0, 32), hex);
}

TEST(WriteIbd, ProcessedModeAlternatesMzAndIntensityBlocks) {
  MemorySource source(3, 1000);
  source.continuous = false;
  RecordingCallback callback;
  std::ostringstream stream;
  const IbdLayout layout = writeIbd(source, stream, callback);
  EXPECT_EQ(stream.str().size(), 36016U);  // 16 + 3 × 12,000
  // A spectrum takes 8,000 + 4,000 bytes, so m/z blocks start 12,000 apart and each intensity
  // block starts 8,000 after its m/z block.
  EXPECT_THAT(layout.mzArrays, ElementsAre(ExternalArray{1000, 8000, 16}, ExternalArray{1000, 8000, 12016},
                                           ExternalArray{1000, 8000, 24016}));
  EXPECT_THAT(layout.intensityArrays, ElementsAre(ExternalArray{1000, 4000, 8016}, ExternalArray{1000, 4000, 20016},
                                                  ExternalArray{1000, 4000, 32016}));
  EXPECT_EQ((writeIbdValueAt<double, std::uint64_t>(stream.str(), 12016)), 100.0);
  EXPECT_EQ(layout.digest, writeIbdMd5(stream.str()));
}

TEST(WriteIbd, WithoutSpectraOnlyTheIdentifierIsWrittenAndDigested) {
  RecordingCallback callback;
  std::ostringstream stream;
  const IbdLayout layout = writeIbd(MemorySource(), stream, callback);
  EXPECT_EQ(stream.str().size(), 16U);
  EXPECT_TRUE(layout.mzArrays.empty());
  EXPECT_TRUE(layout.intensityArrays.empty());
  EXPECT_TRUE(layout.spotIds.empty());
  EXPECT_EQ(layout.digest, writeIbdMd5(stream.str()));
}

TEST(WriteIbd, AnEmptySpectrumLiesAtTheNextBlocksOffset) {
  MemorySource source(2, 3);
  source.spectra[0].mzValues.clear();
  source.spectra[0].intensities.clear();
  source.continuous = false;
  RecordingCallback callback;
  std::ostringstream stream;
  const IbdLayout layout = writeIbd(source, stream, callback);
  // The empty arrays move the write position by nothing, so spectrum 1 starts at 16 as well; its
  // intensities follow 3 × 8 bytes later at 40.
  EXPECT_THAT(layout.mzArrays, ElementsAre(ExternalArray{0, 0, 16}, ExternalArray{3, 24, 16}));
  EXPECT_THAT(layout.intensityArrays, ElementsAre(ExternalArray{0, 0, 16}, ExternalArray{3, 12, 40}));
}

TEST(WriteIbd, ReportsProgressEveryTenthSpectrumAndStopsWhenAsked) {
  RecordingCallback callback;
  std::ostringstream stream;
  writeIbd(MemorySource(25, 2), stream, callback);
  // Reports come at spectra 0, 10 and 20 of 25, as percentages: 10 × 100 / 25 = 40.
  EXPECT_THAT(callback.progress_, ElementsAre(0, 40, 80));

  RecordingCallback stopping;
  stopping.cancelFromProgress(2);
  std::ostringstream stopped;
  const IbdLayout layout = writeIbd(MemorySource(25, 2), stopped, stopping);
  // The second report comes at spectrum 10, which is already recorded by then: 0 to 10 make 11
  // arrays. A cancel is not reported as an error.
  EXPECT_EQ(layout.intensityArrays.size(), 11U);
  EXPECT_TRUE(layout.digest.empty());
  EXPECT_TRUE(stopping.errors_.empty());
}

TEST(WriteIbd, AFailedWriteIsReportedAfterItsSpectrum) {
  // Room for the identifier, the shared m/z array, the intensities of spectrum 0 and 5 bytes of
  // spectrum 1. The write of spectrum 1 fails, yet its array is recorded before the loop stops,
  // hence 2 arrays.
  test::FullDiskBuffer buffer(16 + 8 * 10 + 4 * 10 + 5);
  std::ostream stream(&buffer);
  RecordingCallback callback;
  const IbdLayout layout = writeIbd(MemorySource(5, 10), stream, callback);
  EXPECT_THAT(callback.errors_, ElementsAre("Error writing idb file"));
  EXPECT_EQ(layout.intensityArrays.size(), 2U);
  EXPECT_TRUE(layout.digest.empty());
}

}  // namespace
}  // namespace tavri::ms::exporter::imzml
