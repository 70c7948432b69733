#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tavri/TavriException.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/importproject/ImportProjectRunner.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/ImportProjectFixture.h"

// Damaged imzML documents through the real import run into a project file: each is refused with
// a text that says which spectrum, term or value is at fault, as a library exception, and leaves
// no project, journal or temporary folder behind.

namespace tavri::ms::importproject {
namespace {

using testing::HasSubstr;
using testing::StartsWith;
using testing::StrEq;

struct DamagedImzmlCase {
  const char* name;
  /// Writes the data set "A.imzML" with its ".ibd" into the folder.
  std::function<void(const std::filesystem::path&)> write;
  testing::Matcher<const std::string&> refusal;
  /// The pixel size the import project gives.
  double pixelSize = 20.0;
};

// Fixture A, changed before it is written.
std::function<void(const std::filesystem::path&)> damagedFixture(
    const std::function<void(tavri::test::ImzMlFixture&)>& damage) {
  return [damage](const std::filesystem::path& folder) {
    tavri::test::ImzMlFixture fixture(folder.string(), "A");
    damage(fixture);
    fixture.write();
  };
}

// A standard example as "A", its document's first occurrence of a text replaced.
std::function<void(const std::filesystem::path&)> damagedExample(const std::string& example, const std::string& text,
                                                                 const std::string& replacement) {
  return [=](const std::filesystem::path& folder) {
    const std::string data = std::string(TAVRI_TEST_DATA_DIR) + "/imzml/" + example;
    std::filesystem::copy_file(data + ".ibd", folder / "A.ibd");
    std::ifstream in(data + ".imzML", std::ios::binary);
    std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = document.find(text);
    if (at == std::string::npos) throw std::runtime_error("the example does not hold " + text);
    document.replace(at, text.size(), replacement);
    std::ofstream(folder / "A.imzML", std::ios::binary) << document;
  };
}

std::string damagedTerm(const std::string& accession, const std::string& name, const std::string& value) {
  const std::string cvRef = accession.substr(0, accession.find(':'));
  return "<cvParam cvRef=\"" + cvRef + "\" accession=\"" + accession + "\" name=\"" + name + "\" value=\"" + value +
         "\"/>";
}

// Fixture A with a gap of 4 bytes before every array and 8 bytes after the last, its SHA-1
// declared, then one byte of its binary file changed.
std::function<void(const std::filesystem::path&)> damagedByte(
    const std::function<std::uint64_t(const tavri::test::ImzMlFixture&)>& offset) {
  return [offset](const std::filesystem::path& folder) {
    tavri::test::ImzMlFixture fixture(folder.string(), "A");
    fixture.withGapsBeforeArrays(4).withTrailingBytes(8).write();
    fixture.flipIbdBit(offset(fixture));
  };
}

const char* const kDamagedDigest = "File integrity check failed. The .idb file (A.ibd) has not been correctly transfered.";

tavri::test::ImzMlFixture::ArrayOverride damagedOffset(const std::string& offset) {
  return {offset, std::nullopt, std::nullopt, std::nullopt};
}

// What the run refused with: the text of a library exception, or the first error it reported.
std::string damagedImportRefusal(const ImportProject& project) {
  tavri::test::RecordingCallback callback;
  try {
    ImportProjectRunner runner;
    if (runner.run(project, callback)) return "imported";
  } catch (const TavriException& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("not a library exception: ") + e.what();
  }
  return callback.errors_.empty() ? "no project and no error" : callback.errors_.front();
}

class DamagedImzmlImport : public testing::TestWithParam<DamagedImzmlCase> {};

TEST_P(DamagedImzmlImport, IsRefusedNamingTheCulpritAndLeavesNothing) {
  tavri::test::TempDir dir;
  GetParam().write(dir.path());
  const auto target = dir.path() / "p.tvl";
  auto project = test::importProjectInto(dir.path(), target);
  project.addSource("0", test::imzmlSourceDescription("A", dir.path() / "A.imzML", GetParam().pixelSize));
  const std::string refusal = damagedImportRefusal(project);
  EXPECT_THAT(refusal, GetParam().refusal);
  // No source path and no backtrace in what the user is told.
  EXPECT_THAT(refusal, testing::Not(HasSubstr(".cpp:")));
  EXPECT_THAT(refusal, testing::Not(HasSubstr("backtrace")));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".journal"));
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".tmp"));
}

const std::string kDamagedParse = "Unable to parse ImzMl: ";
const double kDamagedNan = std::numeric_limits<double>::quiet_NaN();

std::vector<DamagedImzmlCase> damagedImzmlCases() {
  std::vector<DamagedImzmlCase> cases = {
      // One spectrum declaring 9.2e18 would make an axis from 100 to 9.2e18 with every value in
      // its first bin.
      {"declaredHighestMzBeyondItsArray",
       damagedFixture([](tavri::test::ImzMlFixture& f) {
         f.withSpectrumXml(0, damagedTerm("MS:1000528", "lowest observed m/z", "100") +
                                  damagedTerm("MS:1000527", "highest observed m/z", "9.2e18"));
       }),
       StrEq("Spectrum 0 (id \"Scan=1\"): the highest observed m/z (MS:1000527) 9.2e+18 lies outside its m/z "
             "array, which runs from 100 to 200.")},
      // Processed: every spectrum's own range counts.
      {"declaredLowestMzNotFinite",
       damagedFixture([](tavri::test::ImzMlFixture& f) {
         f.processed().withSpectrumXml(3, damagedTerm("MS:1000528", "lowest observed m/z", "nan") +
                                              damagedTerm("MS:1000527", "highest observed m/z", "200"));
       }),
       StrEq("Spectrum 3 (id \"Scan=4\"): the lowest observed m/z (MS:1000528) nan is not finite.")},
      {"declaredBoundsInTheWrongOrder",
       damagedFixture([](tavri::test::ImzMlFixture& f) {
         f.processed().withSpectrumXml(1, damagedTerm("MS:1000528", "lowest observed m/z", "180") +
                                              damagedTerm("MS:1000527", "highest observed m/z", "120"));
       }),
       StrEq("Spectrum 1 (id \"Scan=2\"): the lowest observed m/z (MS:1000528) 180 lies above the highest "
             "(MS:1000527) 120.")},
      {"twoSpectraAtOnePosition", damagedFixture([](tavri::test::ImzMlFixture& f) { f.spectra()[4].x = 1; }),
       StrEq("Spectra 3 (id \"Scan=4\") and 4 (id \"Scan=5\") share the position (1, 2)")},
      // imzML positions count from 1.
      {"positionXZero", damagedFixture([](tavri::test::ImzMlFixture& f) { f.spectra()[2].x = 0; }),
       StrEq("Spectrum 2 (id \"Scan=3\"): position (0, 1) is refused: imzML positions count from 1.")},
      {"positionYZero", damagedFixture([](tavri::test::ImzMlFixture& f) { f.spectra()[5].y = 0; }),
       StrEq("Spectrum 5 (id \"Scan=6\"): position (3, 0) is refused: imzML positions count from 1.")},
      // 200000 x 20 µm is beyond the reach of an outline.
      {"positionBeyondTheCoordinateRange",
       damagedFixture([](tavri::test::ImzMlFixture& f) { f.spectra()[5].x = 200000; }),
       StrEq("Spectrum 5 (id \"Scan=6\"): position (200000, 2) with pixel size 20 x 20 lies beyond the coordinate "
             "range of outlines.")},
      // Fixture A: the shared m/z array at 16 (40 bytes), the intensity arrays of 20 bytes from 56.
      {"arrayInsideTheUuid",
       damagedFixture([](tavri::test::ImzMlFixture& f) { f.withIntensityArray(0, damagedOffset("8")); }),
       StrEq("Spectrum 0 (id \"Scan=1\"): the intensity array at offset 8 lies inside the 16 UUID bytes of the ibd "
             "file.")},
      {"arraysOverlapping",
       damagedFixture([](tavri::test::ImzMlFixture& f) { f.withIntensityArray(1, damagedOffset("60")); }),
       StrEq("Spectrum 1 (id \"Scan=2\"): the intensity array (bytes 60 to 80) overlaps the intensity array of "
             "Spectrum 0 (id \"Scan=1\") (bytes 56 to 76).")},
      {"intensityArrayOverTheSharedMzArray",
       damagedFixture([](tavri::test::ImzMlFixture& f) { f.withIntensityArray(2, damagedOffset("36")); }),
       StrEq("Spectrum 2 (id \"Scan=3\"): the intensity array (bytes 36 to 56) overlaps the m/z array of Spectrum 0 "
             "(id \"Scan=1\") (bytes 16 to 56).")},
      {"intensityNotFinite",
       damagedFixture([](tavri::test::ImzMlFixture& f) {
         f.spectra()[4].intensities[1] = std::numeric_limits<float>::infinity();
       }),
       StrEq("Spectrum 4 (id \"Scan=5\"): the intensity array holds the value inf at position 1, which is not "
             "finite.")},
      {"intensityNotFiniteLast",
       damagedFixture([](tavri::test::ImzMlFixture& f) {
         auto& intensities = f.spectra()[1].intensities;
         intensities.back() = -std::numeric_limits<float>::infinity();
       }),
       StrEq("Spectrum 1 (id \"Scan=2\"): the intensity array holds the value -inf at position 4, which is not "
             "finite.")},
      {"mzNotFinite",
       damagedFixture([](tavri::test::ImzMlFixture& f) { f.processed().spectra()[3].mz[2] = kDamagedNan; }),
       StrEq("Spectrum 3 (id \"Scan=4\"): the m/z array holds the value nan at position 2, which is not finite.")},
      {"totalIonCurrentGivenTwice",
       damagedFixture([](tavri::test::ImzMlFixture& f) {
         f.withSpectrumXml(2, damagedTerm("MS:1000285", "total ion current", "99"));
       }),
       StrEq(kDamagedParse + "Spectrum 2 (id \"Scan=3\"): spectrum: total ion current (MS:1000285) is given twice, "
                             "as \"10\" and \"99\"")},
      {"harmlessInternalEntity",
       damagedFixture([](tavri::test::ImzMlFixture& f) {
         f.withProlog("<!DOCTYPE mzML [<!ENTITY e \"fixture\">]>\n").withSoftwareXml("&e;");
       }),
       StartsWith(kDamagedParse + "entities are not supported: the document refers to the entity 'e' (line ")},
      // A byte of the binary file changed after the document declared its SHA-1: wherever it lies,
      // the digest taken beside the spectra's read refuses it.
      {"changedByteOfASpectrum",
       damagedByte([](const tavri::test::ImzMlFixture& f) { return f.intensityOffset(3) + 4; }), StrEq(kDamagedDigest)},
      {"changedByteOfTheSharedMzArray",
       damagedByte([](const tavri::test::ImzMlFixture& f) { return f.mzOffset(0); }), StrEq(kDamagedDigest)},
      {"changedByteOfAGap",
       damagedByte([](const tavri::test::ImzMlFixture& f) { return f.intensityOffset(5) - 1; }), StrEq(kDamagedDigest)},
      {"changedLastByte",
       damagedByte([](const tavri::test::ImzMlFixture& f) { return std::filesystem::file_size(f.ibdPath()) - 1; }),
       StrEq(kDamagedDigest)},
      {"pixelSizeZero", damagedFixture([](tavri::test::ImzMlFixture&) {}),
       StrEq("The pixel size x 0 is not a positive number."), 0.0},
      // The standard's examples.
      {"exampleWithTwoSpectraAtOnePosition",
       damagedExample("Example_Continuous", R"(name="position x" value="2")", R"(name="position x" value="1")"),
       StrEq("Spectra 0 (id \"Scan=1\") and 1 (id \"Scan=2\") share the position (1, 1)"), 100.0},
      {"exampleWithAPositionOfZero",
       damagedExample("Example_Processed", R"(name="position y" value="1")", R"(name="position y" value="0")"),
       StrEq("Spectrum 0 (id \"Scan=1\"): position (1, 0) is refused: imzML positions count from 1."), 100.0},
      {"exampleWithAnOffsetOfNoNumber",
       damagedExample("Example_Processed", R"(name="external offset" value="16")",
                      R"(name="external offset" value="1e3")"),
       StrEq(kDamagedParse + "Spectrum 0 (id \"Scan=1\"): external offset \"1e3\" is not a number"), 100.0},
  };
  // Texts that are no number: each names the spectrum, the term and the text.
  for (const std::string text : {"inf", "abc", "", "0x10"}) {
    cases.push_back({"offset",
                     damagedFixture([text](tavri::test::ImzMlFixture& f) {
                       f.withIntensityArray(0, damagedOffset(text));
                     }),
                     StrEq(kDamagedParse + "Spectrum 0 (id \"Scan=1\"): external offset \"" + text +
                           "\" is not a number")});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Imports, DamagedImzmlImport, testing::ValuesIn(damagedImzmlCases()),
                         [](const auto& info) { return info.param.name + std::to_string(info.index); });

// The digest covers the bytes the spectra are read from: a byte of the last of 10,000 spectra
// changed once the run has begun (after the document, the source and the mass axis) is refused.
// Until then the run has read at most a few batches of 256 spectra, and the digest no further.
TEST(ImzmlImportDigest, ABinaryFileChangedWhileItsSpectraAreReadIsRefused) {
  tavri::test::TempDir dir;
  tavri::test::ImzMlFixture fixture(dir.path().string(), "A");
  fixture.withGrid(100, 100).write();
  const auto target = dir.path() / "p.tvl";
  auto project = test::importProjectInto(dir.path(), target);
  project.addSource("0", test::imzmlSourceDescription("A", fixture.imzmlPath()));
  const std::uint64_t changed = fixture.intensityOffset(9999) + 4;
  tavri::test::RecordingCallback callback([&](const tavri::test::RecordingCallback::Report& report) {
    if (report.kind == tavri::test::RecordingCallback::Kind::Status && report.text == "Importing spectra") {
      fixture.flipIbdBit(changed);
    }
    return false;
  });
  ImportProjectRunner runner;
  EXPECT_THAT([&] { runner.run(project, callback); }, testing::ThrowsMessage<TavriException>(StrEq(kDamagedDigest)));
  EXPECT_THAT(callback.statuses_, testing::Contains("Importing spectra"));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".tmp"));
}

// What the reader finds without refusing reaches the run's callback and the log.
TEST(ImzmlImportWarnings, ReachTheRunsCallbackAndTheLog) {
  tavri::test::TempDir dir;
  tavri::test::ImzMlFixture fixture(dir.path().string(), "A");
  std::array<std::uint8_t, 16> other = tavri::test::ImzMlFixture::kUuid;
  other[0] = 0x66;
  // 3 pixels of 20 µm do not make 100 µm.
  fixture.withScanSettingsParams(damagedTerm("IMS:1000042", "max count of pixels x", "3") +
                                 damagedTerm("IMS:1000044", "max dimension x", "100") +
                                 damagedTerm("IMS:1000046", "pixel size x", "20") +
                                 damagedTerm("IMS:1000047", "pixel size y", "20"));
  fixture.withoutChecksum().withIbdUuid(other).withSpectrumCount("7").write();
  const auto target = dir.path() / "p.tvl";
  auto project = test::importProjectInto(dir.path(), target);
  project.addSource("0", test::imzmlSourceDescription("A", fixture.imzmlPath()));
  tavri::test::RecordingCallback callback;
  tavri::test::LogCapture log;
  ImportProjectRunner runner;
  ASSERT_NE(runner.run(project, callback), nullptr);
  const std::vector<std::string> expected = {
      "Imzml file check: Number of spectra does not match the count attribute",
      "Imzml file check: Pixel size x does not match the specified max dimension x and pixel count x",
      "The provided imzML file does not provide a hash value. Unable to check file integrity.",
      "Ibd file is not correct for given imzMl file. UUIDs do not match, found 664a27fa-79d2-4766-9a2c-862e6d78b1f3 "
      "expected 554a27fa-79d2-4766-9a2c-862e6d78b1f3"};
  EXPECT_THAT(callback.warnings_, testing::IsSupersetOf(expected));
  EXPECT_THAT(log.messages("ImportProject-Importer"), testing::IsSupersetOf(expected));
}

}  // namespace
}  // namespace tavri::ms::importproject
