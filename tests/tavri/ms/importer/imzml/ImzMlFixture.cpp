/*
 * Writes small imzML data sets for tests: an .ibd file of arrays and the XML document that
 * describes it. The with... methods store settings and return the fixture for chaining; nothing
 * reaches the disk before write(). That call first lays out the binary data, which also records
 * where each array starts, then takes its SHA-1 digest and puts both into the document. Other
 * settings make document and data disagree on purpose, through false digests, offsets, lengths or
 * counts, or a broken end tag.
 */
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"

#include <cryptopp/hex.h>
#include <cryptopp/sha.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavri::test {

namespace {

// Bytes no array holds, none of them 0, so that they differ from a sparse file's holes.
void appendFixtureFiller(std::string& bytes, std::size_t count) {
  // The high bit keeps each byte from being 0, and the low seven follow the position: at length 16
  // the next byte is 0x90. Every 128 bytes the pattern repeats.
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(0x80 | (bytes.size() & 0x7f));
}

// Appends the values in the machine's own byte order, without padding or a length in front.
template <typename T>
void appendFixtureValues(std::string& bytes, const std::vector<T>& values) {
  const auto* data = reinterpret_cast<const char*>(values.data());
  bytes.append(data, values.size() * sizeof(T));
}

std::string fixtureCvParam(const std::string& cvRef, const std::string& accession, const std::string& name,
                           const std::string& value) {
  // The texts go in without escaping, so a quote, "<" or "&" in an argument has to be escaped by
  // the caller.
  return "<cvParam cvRef=\"" + cvRef + "\" accession=\"" + accession + "\" name=\"" + name + "\" value=\"" + value +
         "\"/>";
}

std::string fixtureNumber(double value) {
  std::ostringstream text;
  // Keeps a point as the decimal separator whatever the global locale is. The stream's default
  // precision gives six significant digits.
  text.imbue(std::locale::classic());
  text << value;
  return text.str();
}

}  // namespace

ImzMlFixture::ImzMlFixture(std::string folder, std::string stem) : folder_(std::move(folder)), stem_(std::move(stem)) {
  // Without further settings the fixture has six spectra on three columns and two rows.
  withGrid(3, 2);
}

ImzMlFixture& ImzMlFixture::withGrid(std::uint64_t columns, std::uint64_t rows) {
  // Replaces the scan settings as well as the spectra, so withScanSettingsParams has to come after
  // withGrid to have an effect.
  scanSettingsParams_ = fixtureCvParam("IMS", "IMS:1000042", "max count of pixels x", std::to_string(columns)) +
                        fixtureCvParam("IMS", "IMS:1000043", "max count of pixels y", std::to_string(rows)) +
                        fixtureCvParam("IMS", "IMS:1000046", "pixel size x", "20") +
                        fixtureCvParam("IMS", "IMS:1000047", "pixel size y", "20");
  spectra_.clear();
  for (std::uint64_t k = 0; k < columns * rows; ++k) {
    const auto f = static_cast<float>(k);
    // Pixels run row by row and are numbered from 1: with three columns k = 4 lies at x = 2, y =
    // 2. The last value is the sum of the intensities: for k = 1 they are 2, 0, 4, 0, 1, and 4 + 3
    // * 1 = 7. Anything that changes the intensities has to keep the two in step.
    spectra_.push_back({{100, 125, 150, 175, 200}, {1 + f, 0, 2 + 2 * f, 0, 1}, 1 + k % columns, 1 + k / columns,
                        4.0 + 3.0 * f});
  }
  return *this;
}

// Gives each spectrum its own m/z array in the .ibd file, and declares the document accordingly.
ImzMlFixture& ImzMlFixture::processed() { processed_ = true; return *this; }
ImzMlFixture& ImzMlFixture::centroid() {
  representation_ = R"(<cvParam cvRef="MS" accession="MS:1000127" name="centroid spectrum"/>)";
  return *this;
}
ImzMlFixture& ImzMlFixture::withoutRepresentation() { representation_.clear(); return *this; }
ImzMlFixture& ImzMlFixture::withoutPolarity() { polarity_.clear(); return *this; }
ImzMlFixture& ImzMlFixture::withFileContentRepresentation(const std::string& accession, const std::string& name) {
  fileContentRepresentation_ = "<cvParam cvRef=\"MS\" accession=\"" + accession + "\" name=\"" + name + "\"/>";
  return *this;
}
ImzMlFixture& ImzMlFixture::withScanSettingsParams(const std::string& xml) { scanSettingsParams_ = xml; return *this; }
ImzMlFixture& ImzMlFixture::withoutChecksum() { checksum_ = false; return *this; }
// Changes only the digest named in the document; the data and sha1_ keep the real one.
ImzMlFixture& ImzMlFixture::withSha1(const std::string& sha1) { sha1Text_ = sha1; return *this; }
ImzMlFixture& ImzMlFixture::withUpperCaseSha1() { upperCaseSha1_ = true; return *this; }
ImzMlFixture& ImzMlFixture::withMd5(const std::string& md5) { md5_ = md5; return *this; }
ImzMlFixture& ImzMlFixture::withIbdUuid(const std::array<std::uint8_t, 16>& uuid) { ibdUuid_ = uuid; return *this; }
// Adds to what earlier calls gave, as do the other methods that use +=, while those that assign
// keep the last call only.
ImzMlFixture& ImzMlFixture::withMzGroupXml(const std::string& xml) { mzGroupXml_ += xml; return *this; }
ImzMlFixture& ImzMlFixture::withIntensityGroupXml(const std::string& xml) { intensityGroupXml_ += xml; return *this; }
ImzMlFixture& ImzMlFixture::withIntensityNumberType(const std::string& accession, const std::string& name) {
  intensityNumberType_ = "<cvParam cvRef=\"MS\" accession=\"" + accession + "\" name=\"" + name + "\"/>";
  return *this;
}
ImzMlFixture& ImzMlFixture::withSpectrumXml(std::size_t k, const std::string& xml) {
  // Grows the list if needed but never shortens it, so spectra may be given in any order. Those
  // skipped get an empty text, and an entry beyond the last spectrum is ignored when the document
  // is written.
  spectrumXml_.resize(std::max(spectrumXml_.size(), k + 1));
  spectrumXml_[k] += xml;
  return *this;
}
ImzMlFixture& ImzMlFixture::withSoftwareXml(const std::string& xml) { softwareXml_ += xml; return *this; }
ImzMlFixture& ImzMlFixture::withThirdArray() { thirdArray_ = true; return *this; }
ImzMlFixture& ImzMlFixture::withBrokenEndTag() { brokenEndTag_ = true; return *this; }
ImzMlFixture& ImzMlFixture::withGroupsAfterRun() { groupsAfterRun_ = true; return *this; }
ImzMlFixture& ImzMlFixture::withProlog(const std::string& xml) { prolog_ += xml; return *this; }
ImzMlFixture& ImzMlFixture::withIntensityArray(std::size_t k, const ArrayOverride& array) {
  intensityOverrides_.resize(std::max(intensityOverrides_.size(), k + 1));
  // Replaces the whole override of this spectrum: fields set by an earlier call for the same k are
  // not merged.
  intensityOverrides_[k] = array;
  return *this;
}
// Kept as text, so the document can also declare a count that is wrong or not a number.
ImzMlFixture& ImzMlFixture::withSpectrumCount(const std::string& count) { spectrumCount_ = count; return *this; }
ImzMlFixture& ImzMlFixture::withGapsBeforeArrays(std::size_t bytes) { gapBytes_ = bytes; return *this; }
ImzMlFixture& ImzMlFixture::withTrailingBytes(std::size_t bytes) { trailingBytes_ = bytes; return *this; }

std::string ImzMlFixture::imzmlPath() const { return folder_ + "/" + stem_ + ".imzML"; }
std::string ImzMlFixture::ibdPath() const { return folder_ + "/" + stem_ + ".ibd"; }

std::string ImzMlFixture::ibdBytes() {
  // The file starts with the 16 bytes of the UUID. The document always names kUuidText, so
  // withIbdUuid can make the two differ.
  std::string bytes(reinterpret_cast<const char*>(ibdUuid_.data()), ibdUuid_.size());
  // Offsets are collected anew, so write() may be called again after settings were changed.
  mzOffsets_.clear();
  intensityOffsets_.clear();
  for (std::size_t k = 0; k < spectra_.size(); ++k) {
    // In continuous mode all spectra share the first m/z array. With five points and no gaps it
    // lies at 16, and the intensities at 56, 76 and so on. In processed mode the second spectrum
    // has its own m/z values at 76 and its intensities at 116.
    if (processed_ || k == 0) {
      appendFixtureFiller(bytes, gapBytes_);
      mzOffsets_.push_back(bytes.size());
      appendFixtureValues(bytes, spectra_[k].mz);
    } else {
      mzOffsets_.push_back(mzOffsets_.front());
    }
    appendFixtureFiller(bytes, gapBytes_);
    intensityOffsets_.push_back(bytes.size());
    appendFixtureValues(bytes, spectra_[k].intensities);
  }
  appendFixtureFiller(bytes, trailingBytes_);
  return bytes;
}

// Needs the offsets recorded by ibdBytes(), which must have run since the spectra or the layout
// last changed.
std::string ImzMlFixture::documentText(const std::string& sha1) const {
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << prolog_;
  xml << "<mzML xmlns=\"http://psi.hupo.org/ms/mzml\" version=\"1.1\">\n<fileDescription><fileContent>"
      << R"(<cvParam cvRef="MS" accession="MS:1000579" name="MS1 spectrum"/>)" << fileContentRepresentation_
      << fixtureCvParam("IMS", "IMS:1000080", "universally unique identifier",
                        "{" + std::string(kUuidText) + "}");
  if (checksum_) xml << fixtureCvParam("IMS", "IMS:1000091", "ibd SHA-1", sha1);
  if (md5_) xml << fixtureCvParam("IMS", "IMS:1000090", "ibd MD5", *md5_);
  xml << (processed_ ? R"(<cvParam cvRef="IMS" accession="IMS:1000031" name="processed"/>)"
                     : R"(<cvParam cvRef="IMS" accession="IMS:1000030" name="continuous"/>)")
      << "</fileContent></fileDescription>\n";
  // Built apart from the document, because groupsAfterRun_ decides whether the groups stand before
  // the run that refers to them or after it.
  std::ostringstream groups;
  groups << "<referenceableParamGroupList count=\"3\">\n<referenceableParamGroup id=\"mzArray\">"
      << R"(<cvParam cvRef="MS" accession="MS:1000576" name="no compression"/>)"
      << R"(<cvParam cvRef="MS" accession="MS:1000514" name="m/z array"/>)"
      << R"(<cvParam cvRef="MS" accession="MS:1000523" name="64-bit float"/>)" << mzGroupXml_
      << "</referenceableParamGroup>\n<referenceableParamGroup id=\"intensityArray\">"
      << R"(<cvParam cvRef="MS" accession="MS:1000576" name="no compression"/>)"
      << R"(<cvParam cvRef="MS" accession="MS:1000515" name="intensity array"/>)" << intensityNumberType_
      << intensityGroupXml_ << "</referenceableParamGroup>\n<referenceableParamGroup id=\"spectrum\">"
      << R"(<cvParam cvRef="MS" accession="MS:1000579" name="MS1 spectrum"/>)" << representation_
      << polarity_ << "</referenceableParamGroup>\n</referenceableParamGroupList>\n";
  if (!groupsAfterRun_) xml << groups.str();
  xml << "<softwareList count=\"1\"><software id=\"generator\" version=\"1.0\">"
      << fixtureCvParam("MS", "MS:1000799", "custom unreleased software tool", "fixture") << softwareXml_
      << "</software></softwareList>\n"
      << "<scanSettingsList count=\"1\"><scanSettings id=\"scansettings1\">" << scanSettingsParams_
      << "</scanSettings></scanSettingsList>\n"
      << "<instrumentConfigurationList count=\"1\"><instrumentConfiguration id=\"IC1\">"
      << R"(<cvParam cvRef="MS" accession="MS:1000031" name="instrument model"/>)"
      << "</instrumentConfiguration></instrumentConfigurationList>\n"
      << "<run id=\"run\" defaultInstrumentConfigurationRef=\"IC1\">\n<spectrumList count=\""
      << spectrumCount_.value_or(std::to_string(spectra_.size())) << "\" defaultDataProcessingRef=\"export\">\n";
  for (std::size_t k = 0; k < spectra_.size(); ++k) {
    const auto& spectrum = spectra_[k];
    // Has no field set, so each value_or below falls back to the real offset or length. Spectra
    // beyond the end of the override list use it.
    const ArrayOverride none;
    const auto& intensity = k < intensityOverrides_.size() ? intensityOverrides_[k] : none;
    // The offset comes as text, unlike the lengths, so an override can put any string into the
    // document.
    const auto array = [&xml](const std::string& group, const std::string& offset, std::uint64_t length,
                              std::uint64_t encoded) {
      xml << "<binaryDataArray encodedLength=\"0\"><referenceableParamGroupRef ref=\"" << group << "\"/>"
          << fixtureCvParam("IMS", "IMS:1000103", "external array length", std::to_string(length))
          << fixtureCvParam("IMS", "IMS:1000102", "external offset", offset)
          << fixtureCvParam("IMS", "IMS:1000104", "external encoded length", std::to_string(encoded))
          << "<binary/></binaryDataArray>\n";
    };
    xml << "<spectrum id=\"Scan=" << k + 1 << "\" index=\"" << k << "\" defaultArrayLength=\"0\">"
        << "<referenceableParamGroupRef ref=\"spectrum\"/>";
    if (spectrum.tic) xml << fixtureCvParam("MS", "MS:1000285", "total ion current", fixtureNumber(*spectrum.tic));
    if (k < spectrumXml_.size()) xml << spectrumXml_[k];
    xml << "<scanList count=\"1\">" << R"(<cvParam cvRef="MS" accession="MS:1000795" name="no combination"/>)"
        << "<scan instrumentConfigurationRef=\"IC1\">"
        << fixtureCvParam("IMS", "IMS:1000050", "position x", std::to_string(spectrum.x))
        << fixtureCvParam("IMS", "IMS:1000051", "position y", std::to_string(spectrum.y))
        << "</scan></scanList>\n<binaryDataArrayList count=\"" << (thirdArray_ && k == 0 ? 3 : 2) << "\">\n";
    // Declares the true place and size; overrides exist for the intensities only.
    array("mzArray", std::to_string(mzOffsets_[k]), spectrum.mz.size(), spectrum.mz.size() * sizeof(double));
    array("intensityArray", intensity.offset.value_or(std::to_string(intensityOffsets_[k])),
          intensity.arrayLength.value_or(spectrum.intensities.size()),
          intensity.encodedLength.value_or(spectrum.intensities.size() * sizeof(float)));
    // Points at the first spectrum's intensities again, with their real values even if the second
    // array is overridden. The count of 3 above depends on the same condition.
    if (thirdArray_ && k == 0) {
      array("intensityArray", std::to_string(intensityOffsets_[k]), spectrum.intensities.size(),
            spectrum.intensities.size() * sizeof(float));
    }
    xml << "</binaryDataArrayList></spectrum>\n";
  }
  // The misspelt end tag matches no start tag, so the document is not well-formed XML from here
  // on.
  xml << (brokenEndTag_ ? "</spectrumLst>" : "</spectrumList>") << "\n</run>\n";
  if (groupsAfterRun_) xml << groups.str();
  xml << "</mzML>\n";
  return xml.str();
}

// Changes one bit of the file already written, while the document keeps its digest. A second call
// with the same offset restores the byte.
void ImzMlFixture::flipIbdBit(std::uint64_t offset) const {
  std::fstream ibd(ibdPath(), std::ios::binary | std::ios::in | std::ios::out);
  char byte = 0;
  ibd.seekg(static_cast<std::streamoff>(offset));
  ibd.get(byte);
  // Reading moved the file position on by one, so it has to be set back to overwrite the same
  // byte.
  ibd.seekp(static_cast<std::streamoff>(offset));
  ibd.put(static_cast<char>(byte ^ 1));
  // One test is enough: once opening or reading fails, for instance past the end of the file, the
  // stream stays in its failed state and the later steps do nothing.
  if (!ibd) throw std::runtime_error("ImzMlFixture: cannot change " + ibdPath());
}

std::string ImzMlFixture::write() {
  // Has to come first, because it fills in the offsets that documentText() prints.
  const auto bytes = ibdBytes();
  std::string digest;
  CryptoPP::SHA1 hash;
  // The source takes ownership of the filters created with new. Passing true pumps all bytes
  // through at once, so digest is complete after this statement; the final false asks for
  // lower-case digits.
  CryptoPP::StringSource(bytes, true,
                         new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(digest), false)));
  sha1_ = digest;
  auto declared = sha1Text_.value_or(sha1_);
  // Applies to a digest given through withSha1 as well; sha1_ stays in lower case.
  if (upperCaseSha1_) {
    std::transform(declared.begin(), declared.end(), declared.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  }
  std::ofstream ibd(ibdPath(), std::ios::binary);
  ibd.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Puts a copy of the intensities at a place of the test's choosing, over whatever is there. An
  // offset past the end extends the file, and the hole in between reads as zeros. The digest
  // covers only the bytes laid out by ibdBytes(), not these copies.
  for (std::size_t k = 0; k < intensityOverrides_.size() && k < spectra_.size(); ++k) {
    if (const auto& at = intensityOverrides_[k].dataOffset) {
      std::string values;
      appendFixtureValues(values, spectra_[k].intensities);
      ibd.seekp(static_cast<std::streamoff>(*at));
      ibd.write(values.data(), static_cast<std::streamsize>(values.size()));
    }
  }
  std::ofstream imzml(imzmlPath(), std::ios::binary);
  imzml << documentText(declared);
  // A stream that could not be opened only carries a failed state, so a missing folder is noticed
  // here. The message names the .imzML path whichever of the two files failed.
  if (!ibd || !imzml) {
    throw std::runtime_error("ImzMlFixture: cannot write " + imzmlPath());
  }
  return imzmlPath();
}

}  // namespace tavri::test
