#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavri::test {

/// Writes a small imzML pair (".imzML" text and ".ibd" bytes) into a folder. The default is
/// fixture A: continuous profile data, 6 spectra at (1 + k mod 3, 1 + k div 3), pixel size 20,
/// m/z as 64-bit floats [100, 125, 150, 175, 200], intensities as 32-bit floats
/// [1 + k, 0, 2 + 2k, 0, 1], TIC 4 + 3k, the binary file's SHA-1 declared: withGrid(3, 2).
/// Each broken or special variant is one call before write().
class ImzMlFixture {
public:
  struct FixtureSpectrum {
    std::vector<double> mz;
    std::vector<float> intensities;
    std::uint64_t x = 1;
    std::uint64_t y = 1;
    std::optional<double> tic;
  };
  /// Declared fields of one array where a test writes something else than the data.
  struct ArrayOverride {
    std::optional<std::string> offset;
    std::optional<std::uint64_t> arrayLength;
    std::optional<std::uint64_t> encodedLength;
    /// Where the spectrum's intensities are written once more after the regular layout; the
    /// ".ibd" grows sparse up to there. The declared SHA-1 covers only the regular bytes, so
    /// combine with withoutChecksum().
    std::optional<std::uint64_t> dataOffset;
  };

  static constexpr std::array<std::uint8_t, 16> kUuid = {0x55, 0x4a, 0x27, 0xfa, 0x79, 0xd2, 0x47, 0x66,
                                                         0x9a, 0x2c, 0x86, 0x2e, 0x6d, 0x78, 0xb1, 0xf3};
  static constexpr const char* kUuidText = "554a27fa-79d2-4766-9a2c-862e6d78b1f3";

  /// Files "<stem>.imzML" and "<stem>.ibd" in the folder.
  explicit ImzMlFixture(std::string folder, std::string stem = "A");

  /// Spectrum k at (1 + k mod columns, 1 + k div columns), row after row from the top, with
  /// fixture A's values for k and counts of columns × rows declared; the spectra before are gone.
  ImzMlFixture& withGrid(std::uint64_t columns, std::uint64_t rows);
  /// The spectra to write; fixture A's unless changed.
  std::vector<FixtureSpectrum>& spectra() { return spectra_; }
  /// Every spectrum gets an m/z array of its own.
  ImzMlFixture& processed();
  /// "centroid spectrum" in place of "profile spectrum".
  ImzMlFixture& centroid();
  /// No representation term in the spectra (and none in the file content).
  ImzMlFixture& withoutRepresentation();
  /// No polarity term.
  ImzMlFixture& withoutPolarity();
  /// A representation term in the file content (accession and name).
  ImzMlFixture& withFileContentRepresentation(const std::string& accession, const std::string& name);
  /// The terms of the scan settings in place of pixel size 20 × 20 and the counts 3 × 2.
  ImzMlFixture& withScanSettingsParams(const std::string& xml);
  /// No SHA-1 term.
  ImzMlFixture& withoutChecksum();
  /// This text as the declared SHA-1 (the real one unless given).
  ImzMlFixture& withSha1(const std::string& sha1);
  /// The real SHA-1 in upper case.
  ImzMlFixture& withUpperCaseSha1();
  /// An MD5 term with this value (the SHA-1 stays).
  ImzMlFixture& withMd5(const std::string& md5);
  /// These 16 bytes at the head of the binary file in place of the declared UUID.
  ImzMlFixture& withIbdUuid(const std::array<std::uint8_t, 16>& uuid);
  /// Extra XML inside the m/z or intensity parameter group (an encoding term, say).
  ImzMlFixture& withMzGroupXml(const std::string& xml);
  ImzMlFixture& withIntensityGroupXml(const std::string& xml);
  /// The number type term of the intensity group (accession, name) in place of 32-bit float.
  ImzMlFixture& withIntensityNumberType(const std::string& accession, const std::string& name);
  /// Extra XML in spectrum k, before its scan list.
  ImzMlFixture& withSpectrumXml(std::size_t k, const std::string& xml);
  /// Extra XML in the software element.
  ImzMlFixture& withSoftwareXml(const std::string& xml);
  /// A third binary data array in the first spectrum.
  ImzMlFixture& withThirdArray();
  /// The end tag of the spectrum list misspelt.
  ImzMlFixture& withBrokenEndTag();
  /// The parameter groups after the run (mzML puts them before).
  ImzMlFixture& withGroupsAfterRun();
  /// Text before the document element (a DOCTYPE, say).
  ImzMlFixture& withProlog(const std::string& xml);
  /// Declared fields of spectrum k's intensity array.
  ImzMlFixture& withIntensityArray(std::size_t k, const ArrayOverride& array);
  /// The count attribute of the spectrum list (the number of spectra unless given).
  ImzMlFixture& withSpectrumCount(const std::string& count);
  /// This many filler bytes before every array, which no array holds; the SHA-1 covers them.
  ImzMlFixture& withGapsBeforeArrays(std::size_t bytes);
  /// This many filler bytes after the last array; the SHA-1 covers them.
  ImzMlFixture& withTrailingBytes(std::size_t bytes);

  /// Writes both files and returns the path of the ".imzML".
  std::string write();
  std::string imzmlPath() const;
  std::string ibdPath() const;
  /// The SHA-1 of the last written binary file, 40 lower-case hexadecimal digits.
  const std::string& sha1() const { return sha1_; }
  /// Flips the lowest bit of the byte at offset of the written binary file (a value there stays
  /// finite and in order); the declared digest stays the one of the bytes written.
  void flipIbdBit(std::uint64_t offset) const;
  /// Where spectrum k's arrays lie in the last written binary file.
  std::uint64_t mzOffset(std::size_t k) const { return mzOffsets_.at(k); }
  std::uint64_t intensityOffset(std::size_t k) const { return intensityOffsets_.at(k); }

private:
  std::string ibdBytes();
  std::string documentText(const std::string& sha1) const;

  std::string folder_;
  std::string stem_;
  std::vector<FixtureSpectrum> spectra_;
  bool processed_ = false;
  std::string representation_ = R"(<cvParam cvRef="MS" accession="MS:1000128" name="profile spectrum"/>)";
  std::string polarity_ = R"(<cvParam cvRef="MS" accession="MS:1000130" name="positive scan"/>)";
  std::string fileContentRepresentation_;
  std::string scanSettingsParams_;
  bool checksum_ = true;
  std::optional<std::string> sha1Text_;
  bool upperCaseSha1_ = false;
  std::optional<std::string> md5_;
  std::array<std::uint8_t, 16> ibdUuid_ = kUuid;
  std::string mzGroupXml_;
  std::string intensityGroupXml_;
  std::string intensityNumberType_ = R"(<cvParam cvRef="MS" accession="MS:1000521" name="32-bit float"/>)";
  std::vector<std::string> spectrumXml_;
  std::string softwareXml_;
  bool thirdArray_ = false;
  bool brokenEndTag_ = false;
  bool groupsAfterRun_ = false;
  std::string prolog_;
  std::vector<ArrayOverride> intensityOverrides_;
  std::optional<std::string> spectrumCount_;
  std::size_t gapBytes_ = 0;
  std::size_t trailingBytes_ = 0;
  std::vector<std::uint64_t> mzOffsets_;
  std::vector<std::uint64_t> intensityOffsets_;
  std::string sha1_;
};

}  // namespace tavri::test
