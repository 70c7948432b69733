#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <tuple>
#include <utility>

#include "tavri/TavriException.h"
#include "tavri/ms/importer/MarkupLimits.h"
#include "tavri/ms/importer/PlainMarkupReader.h"
#include "tavri/ms/importer/SecureSaxReader.h"
#include "tavri/ms/importer/imzml/ImzMlHandler.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/MzML.h"
#include "tavri/ms/importer/imzml/parseImzmlFile.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/EncodedDocument.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"

namespace tavri::ms::importer::imzml {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using testing::StrEq;
using tavri::test::ImzMlFixture;

MzML parseFixture(ImzMlFixture& fixture) {
  MzML model("");
  tavri::test::RecordingCallback callback;
  parseImzmlFile(model, fixture.write(), callback);
  EXPECT_TRUE(callback.errors_.empty());
  return model;
}

std::string exampleFile(const std::string& name) { return std::string(TAVRI_TEST_DATA_DIR) + "/imzml/" + name; }

TEST(ParseImzmlFile, FixtureA) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  const auto model = parseFixture(fixture);

  EXPECT_EQ(model.filePath(), fixture.imzmlPath());
  const auto& content = *model.fileDescription()->fileContent();
  EXPECT_EQ(uuidToString(*content.uuid()), ImzMlFixture::kUuidText);
  EXPECT_EQ(content.ibdBinaryType(), IbdBinaryType::continuous);
  EXPECT_EQ(content.sha1(), fixture.sha1());
  EXPECT_FALSE(content.md5().has_value());
  EXPECT_TRUE(content.hasChecksum());
  EXPECT_FALSE(content.representationType().has_value());
  EXPECT_EQ(model.scanSettings().pixelSizeX(), 20.0);
  EXPECT_EQ(model.scanSettings().pixelSizeY(), 20.0);
  EXPECT_EQ(model.scanSettings().maxCountOfPixelsX(), 3u);
  EXPECT_EQ(model.softwareList()->items().at(0).name(), "custom unreleased software tool: fixture");
  EXPECT_EQ(model.instrumentConfigurationList()->items().at(0).cvParams().at(0).name(), "instrument model");
  EXPECT_EQ(model.run()->spectrumList()->count(), 6);
  EXPECT_EQ(model.referenceableParamGroupList()->count(), 3);

  ASSERT_EQ(model.spectra().size(), 6u);
  for (std::uint64_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const auto& spectrum = model.spectra()[k];
    EXPECT_EQ(spectrum.id(), "Scan=" + std::to_string(k + 1));
    EXPECT_EQ(spectrum.scan().positionX(), 1 + k % 3);
    EXPECT_EQ(spectrum.scan().positionY(), 1 + k / 3);
    EXPECT_EQ(spectrum.representationType(), RepresentationType::profile);
    EXPECT_EQ(spectrum.polarity(), ScanPolarity::positive);
    EXPECT_EQ(spectrum.totalIonCurrent(), 4.0 + 3.0 * k);
    // Layout of the binary file: UUID, the shared m/z array (5 doubles), then 5 floats per spectrum.
    EXPECT_EQ(spectrum.mzArray()->externalOffset(), 16u);
    EXPECT_EQ(spectrum.mzArray()->externalEncodedLength(), 40u);
    EXPECT_EQ(spectrum.mzArray()->numberType(), NumberType::Float64);
    EXPECT_EQ(spectrum.intensityArray()->externalOffset(), 56 + 20 * k);
    EXPECT_EQ(spectrum.intensityArray()->externalArrayLength(), 5u);
    EXPECT_EQ(spectrum.intensityArray()->numberType(), NumberType::Float32);
    EXPECT_TRUE(spectrum.isMzArrayFirst());
  }
}

// Spectra are turned into records while parsing only when their groups are known; a document
// that lists the groups after the run is built from its whole tree, with the same result.
TEST(ParseImzmlFile, GroupsAfterTheRun) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.withGroupsAfterRun();
  const auto model = parseFixture(fixture);
  ASSERT_EQ(model.spectra().size(), 6u);
  EXPECT_EQ(model.spectra()[5].intensityArray()->externalOffset(), 156u);
  EXPECT_EQ(model.spectra()[5].representationType(), RepresentationType::profile);
  EXPECT_EQ(model.spectra()[5].scan().positionY(), 2u);
}

TEST(ParseImzmlFile, TermAfterAGroupReferenceWins) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.withSpectrumXml(0, R"(<cvParam cvRef="MS" accession="MS:1000127" name="centroid spectrum"/>)");
  const auto model = parseFixture(fixture);
  EXPECT_EQ(model.spectra()[0].representationType(), RepresentationType::centroid);
  EXPECT_EQ(model.spectra()[1].representationType(), RepresentationType::profile);
}

struct PixelSizeCase {
  const char* name;
  std::string params;
  std::optional<double> x;
  std::optional<double> y;
};

class ParseImzmlPixelSize : public testing::TestWithParam<PixelSizeCase> {};

TEST_P(ParseImzmlPixelSize, ReadsTheTermsByName) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.withScanSettingsParams(GetParam().params);
  const auto model = parseFixture(fixture);
  EXPECT_EQ(model.scanSettings().pixelSizeX(), GetParam().x);
  EXPECT_EQ(model.scanSettings().pixelSizeY(), GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(
    ImzML, ParseImzmlPixelSize,
    testing::Values(
        // The imzML 1.1 vocabulary and the standard's own examples write "pixel size (x)".
        PixelSizeCase{"ParenthesisedName",
                      R"x(<cvParam cvRef="IMS" accession="IMS:1000046" name="pixel size (x)" value="100.0"/>)x"
                      R"(<cvParam cvRef="IMS" accession="IMS:1000047" name="pixel size y" value="50"/>)",
                      100.0, 50.0},
        // "pixel size" is an area: 100 square micrometres give 10 × 10.
        PixelSizeCase{"Area", R"(<cvParam cvRef="IMS" accession="IMS:1000046" name="pixel size" value="100"/>)",
                      10.0, 10.0},
        PixelSizeCase{"AreaThenY",
                      R"(<cvParam cvRef="IMS" accession="IMS:1000046" name="pixel size" value="100"/>)"
                      R"(<cvParam cvRef="IMS" accession="IMS:1000047" name="pixel size y" value="20"/>)",
                      10.0, 20.0},
        PixelSizeCase{"OtherNameIgnored",
                      R"(<cvParam cvRef="IMS" accession="IMS:1000046" name="pixel width" value="100"/>)",
                      std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  std::function<void(ImzMlFixture&)> modify;
  testing::Matcher<const std::string&> text;
};

class ParseImzmlRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ParseImzmlRefusal, ReportsAndThrowsTheSameTextAndKeepsTheModel) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  GetParam().modify(fixture);
  MzML model("before");
  tavri::test::RecordingCallback callback;
  std::string thrown;
  try {
    parseImzmlFile(model, fixture.write(), callback);
  } catch (const InvalidImzmlException& e) {
    thrown = e.what();
  }
  EXPECT_THAT(thrown, GetParam().text);
  ASSERT_EQ(callback.errors_.size(), 1u);
  EXPECT_EQ(callback.errors_[0], thrown);
  EXPECT_TRUE(callback.hasError());
  EXPECT_EQ(model.filePath(), "before");
  EXPECT_FALSE(model.run().has_value());
}

const std::string kRefused = "Unable to parse ImzMl: ";

INSTANTIATE_TEST_SUITE_P(
    ImzML, ParseImzmlRefusal,
    testing::Values(
        RefusalCase{"ThreeArrays", [](ImzMlFixture& f) { f.withThirdArray(); },
                    StrEq(kRefused + "Spectrum 0 (id \"Scan=1\"): spectrum: Expected 2 BinaryDataArrays")},
        RefusalCase{"CvRefUO",
                    [](ImzMlFixture& f) {
                      f.withSpectrumXml(0, R"(<cvParam cvRef="UO" accession="UO:0000017" name="micrometer"/>)");
                    },
                    StrEq(kRefused + "Spectrum 0 (id \"Scan=1\"): cvParam: Unknown cvRef: <cvParam "
                                     "accession=UO:0000017 cvRef=UO name=micrometer >")},
        RefusalCase{"CvRefNotMatchingAccession",
                    [](ImzMlFixture& f) {
                      f.withSpectrumXml(0, R"(<cvParam cvRef="MS" accession="IMS:1000050" name="position x"/>)");
                    },
                    StrEq(kRefused + "Spectrum 0 (id \"Scan=1\"): cvParam: cvRef does not match accession: <cvParam "
                                     "accession=IMS:1000050 cvRef=MS name=position x >")},
        RefusalCase{"HalfPrecisionFloat",
                    [](ImzMlFixture& f) { f.withIntensityNumberType("MS:1000520", "16-bit float"); },
                    StrEq(kRefused + "Encoding format \"16-bit float\" is not supported.")},
        // Compressed arrays would otherwise be read as raw numbers.
        RefusalCase{"ZlibCompression",
                    [](ImzMlFixture& f) {
                      f.withMzGroupXml(R"(<cvParam cvRef="MS" accession="MS:1000574" name="zlib compression"/>)");
                    },
                    StrEq(kRefused + "Encoding format \"zlib compression\" is not supported.")},
        RefusalCase{"BrokenEndTag", [](ImzMlFixture& f) { f.withBrokenEndTag(); },
                    AllOf(StartsWith("Unable to parse ImzMl: Internal parser error: "), HasSubstr(" (line "))},
        RefusalCase{"GroupReferenceInScanSettings",
                    [](ImzMlFixture& f) { f.withScanSettingsParams(R"(<referenceableParamGroupRef ref="spectrum"/>)"); },
                    StrEq(kRefused + "cvParam: Tried to read tag: <referenceableParamGroupRef ref=spectrum >")},
        RefusalCase{"UnknownGroup",
                    [](ImzMlFixture& f) { f.withSpectrumXml(2, R"(<referenceableParamGroupRef ref="nothing"/>)"); },
                    StrEq(kRefused + "Spectrum 2 (id \"Scan=3\"): ReferenceableParamGroupList: Requested invalid "
                                     "ReferenceableParamGroup \"nothing\"")},
        RefusalCase{"MissingAttribute",
                    [](ImzMlFixture& f) { f.withSpectrumXml(0, R"(<cvParam cvRef="MS" name="no accession"/>)"); },
                    StrEq(kRefused + "Spectrum 0 (id \"Scan=1\"): ImzmlTag: Requested attribute \"accession\" not "
                                     "found in tag cvParam")},
        RefusalCase{"NonNumericOffset",
                    [](ImzMlFixture& f) { f.withIntensityArray(1, {std::string("12a"), {}, {}, {}}); },
                    StrEq(kRefused + "Spectrum 1 (id \"Scan=2\"): external offset \"12a\" is not a number")},
        // The spectra come before the groups they refer to: the run is turned into records at
        // its end, and the spectrum is still named.
        // What the parser would hold whole however large it grows is refused at its limit.
        RefusalCase{"HugeAttribute",
                    [](ImzMlFixture& f) {
                      f.withSoftwareXml(R"(<userParam name="note" value=")" + std::string((1 << 20) + 1, 'x') +
                                        R"("/>)");
                    },
                    AllOf(StartsWith(kRefused + "An attribute of the element <userParam> (line "),
                          EndsWith(") is longer than 1048576 bytes."))},
        RefusalCase{"ManyTermsInOneSpectrum",
                    [](ImzMlFixture& f) {
                      std::string terms;
                      for (int term = 0; term <= 10000; ++term) terms += R"(<userParam name="t"/>)";
                      f.withSpectrumXml(1, terms);
                    },
                    AllOf(StartsWith(kRefused + "The element <spectrum> (line "),
                          EndsWith(") holds more than 10000 parameters."))},
        RefusalCase{"NonNumericOffsetBeforeTheGroups",
                    [](ImzMlFixture& f) {
                      f.withGroupsAfterRun().withIntensityArray(3, {std::string("inf"), {}, {}, {}});
                    },
                    StrEq(kRefused + "Spectrum 3 (id \"Scan=4\"): external offset \"inf\" is not a number")}),
    [](const auto& info) { return std::string(info.param.name); });

// Spectra are built beside the reading, in batches: a document of several batches keeps its
// order, and a refusal names its spectrum and wins over a fault of the document further on,
// as when the reading stopped at the refused spectrum.
TEST(ParseImzmlFile, SpectraOfManyBatchesKeepTheirOrderAndTheFirstRefusal) {
  const tavri::test::TempDir dir;
  {
    ImzMlFixture fixture(dir.path().string(), "many");
    fixture.withGrid(30, 20);
    const auto model = parseFixture(fixture);
    ASSERT_EQ(model.spectra().size(), 600u);
    for (std::uint64_t k = 0; k < 600; ++k) {
      const auto& spectrum = model.spectra()[k];
      ASSERT_EQ(spectrum.id(), "Scan=" + std::to_string(k + 1));
      ASSERT_EQ(spectrum.scan().positionX(), 1 + k % 30);
      ASSERT_EQ(spectrum.scan().positionY(), 1 + k / 30);
      ASSERT_EQ(spectrum.totalIonCurrent(), 4.0 + 3.0 * k);
      ASSERT_EQ(spectrum.intensityArray()->externalOffset(), 16 + 40 + 20 * k);
    }
  }
  struct LateRefusal {
    std::size_t spectrum;
    bool brokenLater;
  };
  for (const auto& [k, brokenLater] : {LateRefusal{0, true}, LateRefusal{590, false}, LateRefusal{590, true}}) {
    SCOPED_TRACE(k);
    ImzMlFixture fixture(dir.path().string(), "refused" + std::to_string(k) + (brokenLater ? "b" : ""));
    fixture.withGrid(30, 20).withSpectrumXml(k, R"(<cvParam cvRef="UO" accession="UO:0000017" name="micrometer"/>)");
    if (brokenLater) fixture.withBrokenEndTag();
    MzML model("before");
    tavri::test::RecordingCallback callback;
    EXPECT_THAT([&] { parseImzmlFile(model, fixture.write(), callback); },
                testing::ThrowsMessage<InvalidImzmlException>(
                    StrEq("Unable to parse ImzMl: Spectrum " + std::to_string(k) + " (id \"Scan=" +
                          std::to_string(k + 1) +
                          "\"): cvParam: Unknown cvRef: <cvParam accession=UO:0000017 cvRef=UO name=micrometer >")));
    EXPECT_EQ(callback.errors_.size(), 1u);
    EXPECT_EQ(model.filePath(), "before");
  }
}

// Batches are built on several threads: of two refused spectra in batches far apart, the
// earlier one is reported, however the threads' work falls.
TEST(ParseImzmlFile, OfTwoRefusalsTheEarlierInTheDocumentIsReported) {
  const tavri::test::TempDir dir;
  for (const std::size_t first : {std::size_t{5}, std::size_t{1100}}) {
    SCOPED_TRACE(first);
    ImzMlFixture fixture(dir.path().string(), "two" + std::to_string(first));
    fixture.withGrid(60, 50)
        .withSpectrumXml(first, R"(<cvParam cvRef="UO" accession="UO:0000017" name="micrometer"/>)")
        .withSpectrumXml(2900, R"(<cvParam cvRef="XX" accession="XX:1" name="other"/>)");
    MzML model("before");
    tavri::test::RecordingCallback callback;
    EXPECT_THAT([&] { parseImzmlFile(model, fixture.write(), callback); },
                testing::ThrowsMessage<InvalidImzmlException>(
                    StartsWith("Unable to parse ImzMl: Spectrum " + std::to_string(first) + " (id \"Scan=" +
                               std::to_string(first + 1) + "\"): cvParam: Unknown cvRef: <cvParam accession=UO:0000017")));
    EXPECT_EQ(model.filePath(), "before");
  }
}

// Texts beyond ASCII, within and beyond the basic plane, come through as UTF-8.
TEST(ParseImzmlFile, ReadsTextBeyondAscii) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.withSpectrumXml(1, "<cvParam cvRef=\"MS\" accession=\"MS:1000285\" name=\"Ionenstrom \u00b5\U0001D11E\" "
                             "value=\"\u00e9\"/>");
  MzML model("");
  tavri::test::RecordingCallback callback;
  EXPECT_THAT([&] { parseImzmlFile(model, fixture.write(), callback); },
              testing::ThrowsMessage<InvalidImzmlException>(
                  StrEq("Unable to parse ImzMl: Spectrum 1 (id \"Scan=2\"): Ionenstrom \u00b5\U0001D11E \"\u00e9\" is "
                        "not a number")));
}

TEST(ParseImzmlFile, MissingFileIsAnXmlError) {
  MzML model("before");
  tavri::test::RecordingCallback callback;
  EXPECT_THAT([&] { parseImzmlFile(model, "/nonexistent/A.imzML", callback); },
              testing::ThrowsMessage<std::runtime_error>(StartsWith("Unable to parse ImzMl: ")));
  EXPECT_TRUE(callback.hasError());
}

// Nothing outside the document is ever opened: a FIFO that nobody writes would block an open
// for ever, so each of these cases finishes only when the parser leaves it alone.
TEST(ParseImzmlFile, LoadsNoExternalDtdOrEntity) {
  const tavri::test::TempDir dir;
  const auto fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto leak = dir.file("leak.xml");
  {
    std::ofstream(leak) << R"(<software id="leaked" version="6.6.6"/>)";
  }
  {
    ImzMlFixture fixture(dir.path().string(), "dtd");
    fixture.withProlog("<!DOCTYPE mzML SYSTEM \"" + fifo + "\">\n");
    EXPECT_EQ(parseFixture(fixture).spectra().size(), 6u);
  }
  // The well-formedness scanner declares no entities: a reference to one ends the parse at once,
  // an external one as well as a harmless internal one.
  for (const auto& declaration : {"SYSTEM \"" + fifo + "\"", "SYSTEM \"" + leak + "\"", std::string("\"text\"")}) {
    ImzMlFixture fixture(dir.path().string(), "entity");
    fixture.withProlog("<!DOCTYPE mzML [<!ENTITY ext " + declaration + ">]>\n").withSoftwareXml("&ext;");
    MzML model("before");
    tavri::test::RecordingCallback callback;
    EXPECT_THAT([&] { parseImzmlFile(model, fixture.write(), callback); },
                testing::ThrowsMessage<InvalidImzmlException>(
                    AllOf(StartsWith("Unable to parse ImzMl: entities are not supported: the document refers to the "
                                     "entity 'ext' (line "),
                          testing::EndsWith(")"))));
    EXPECT_FALSE(model.softwareList().has_value());
  }
  {
    ImzMlFixture fixture(dir.path().string(), "parameter");
    fixture.withProlog("<!DOCTYPE mzML [<!ENTITY % ext SYSTEM \"" + fifo + "\"> %ext;]>\n");
    EXPECT_EQ(parseFixture(fixture).spectra().size(), 6u);
  }
}

// Character data and blanks stream through the parser: as large as a refused attribute, they pass.
TEST(ParseImzmlFile, ReadsLongCharacterDataAndBlanksAsAnyOther) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.withSoftwareXml(std::string(3 << 20, ' ') + "<!-- " + std::string(3 << 20, '<') + " -->");
  EXPECT_EQ(parseFixture(fixture).spectra().size(), 6u);
}

// The line of the first occurrence of the text in the file.
std::uint64_t lineOf(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto at = document.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return 1 + static_cast<std::uint64_t>(std::count(document.begin(), document.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The levels of an element tree and its elements, counted without a call per level.
struct ImzmlTreeSize {
  std::size_t levels = 0;
  std::size_t elements = 0;
};

ImzmlTreeSize imzmlTreeSize(const ImzmlTag& root) {
  ImzmlTreeSize size;
  if (root.name().empty()) return size;  // no element read
  std::vector<std::pair<const ImzmlTag*, std::size_t>> pending{{&root, 1}};
  while (!pending.empty()) {
    const auto [tag, level] = pending.back();
    pending.pop_back();
    ++size.elements;
    size.levels = std::max(size.levels, level);
    for (const auto& child : tag->children()) pending.emplace_back(&child, level + 1);
  }
  return size;
}

std::string unknownElements(std::size_t count) {
  std::string xml;
  for (std::size_t k = 0; k < count; ++k) xml += "<x/>";
  return xml;
}

struct BoundCase {
  const char* name;
  // Writes the document into the folder; its path and the text it is refused with.
  std::function<std::pair<std::string, std::string>(const std::string& folder)> write;
};

// What the element tree would grow without bound is refused at its limit: the plain reader
// leaves the document there, the full parser refuses it there, and neither keeps more elements
// or levels than the limits let through.
void expectBoundedRefusal(const std::string& path, const std::string& refusal) {
  const auto expectBounded = [](const ImzMlHandler& handler) {
    const auto size = imzmlTreeSize(handler.root());
    EXPECT_LE(size.levels, MarkupLimits::kMaxDepth);
    EXPECT_LE(size.elements, MarkupLimits::kMaxElements);
  };
  {
    ImzMlHandler handler;
    handler.startDocument();
    EXPECT_FALSE(PlainMarkupReader().readFile(path, handler));
    expectBounded(handler);
  }
  {
    SecureSaxReader reader;
    ImzMlHandler handler;
    reader.reader().setContentHandler(&handler);
    EXPECT_THAT([&] { reader.parseFile(path); }, testing::ThrowsMessage<TavriException>(StrEq(refusal)));
    expectBounded(handler);
  }
  MzML model("before");
  tavri::test::RecordingCallback callback;
  EXPECT_THAT([&] { parseImzmlFile(model, path, callback); },
              testing::ThrowsMessage<InvalidImzmlException>(StrEq("Unable to parse ImzMl: " + refusal)));
  EXPECT_EQ(callback.errors_.size(), 1u);
  EXPECT_EQ(model.filePath(), "before");
}

class ParseImzmlBound : public testing::TestWithParam<BoundCase> {};

TEST_P(ParseImzmlBound, BothReadersStopAtTheLimitAndTheDocumentIsRefused) {
  const tavri::test::TempDir dir;
  const auto [path, refusal] = GetParam().write(dir.path().string());
  expectBoundedRefusal(path, refusal);
}

// The document of elements of this name nested this many levels deep in mzML, on line 3.
std::string nestedDocument(const std::string& folder, const std::string& name, int levels) {
  const auto path = folder + "/deep.imzML";
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\"?>\n<mzML>\n";
  for (int level = 0; level < levels; ++level) out << "<" << name << ">";
  for (int level = 0; level < levels; ++level) out << "</" << name << ">";
  out << "\n</mzML>\n";
  return path;
}

const std::vector<BoundCase>& boundCases() {
  static const std::vector<BoundCase> cases = {
      // 7 MB, streamed: mzML is level 1, so the 100th <a> is level 101.
      BoundCase{"MillionLevels",
                [](const std::string& folder) {
                  return std::pair{nestedDocument(folder, "a", 1000000),
                                   std::string("The element <a> (line 3) is nested more than 100 levels deep.")};
                }},
      // The limit and one more unknown elements in the software, besides the fixture's others.
      BoundCase{"UnknownElementsBesideTheSpectra",
                [](const std::string& folder) {
                  ImzMlFixture fixture(folder);
                  const auto path = fixture.withSoftwareXml(unknownElements(MarkupLimits::kMaxElements + 1)).write();
                  return std::pair{path, "The document holds more than 100000 elements outside its spectra: <x> (line " +
                                             std::to_string(lineOf(path, "<x/>")) + ") is one too many."};
                }},
      BoundCase{"UnknownElementsInASpectrum",
                [](const std::string& folder) {
                  ImzMlFixture fixture(folder);
                  const auto path = fixture.withSpectrumXml(2, unknownElements(MarkupLimits::kMaxElements + 1)).write();
                  return std::pair{path, "The element <spectrum> (line " +
                                             std::to_string(lineOf(path, "<spectrum id=\"Scan=3\"")) +
                                             ") holds more than 100000 elements."};
                }},
      // Names beyond ASCII are shown as they are, in any encoding.
      BoundCase{"LevelsBeyondAscii",
                [](const std::string& folder) {
                  return std::pair{nestedDocument(folder, "\u00e4\u00df", 200),
                                   std::string("The element <\u00e4\u00df> (line 3) is nested more than 100 levels deep.")};
                }}};
  return cases;
}

void PrintTo(const BoundCase& bound, std::ostream* out) { *out << bound.name; }

INSTANTIATE_TEST_SUITE_P(ImzML, ParseImzmlBound, testing::ValuesIn(boundCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class ParseImzmlBoundInEncoding
    : public testing::TestWithParam<std::tuple<BoundCase, ms::importer::test::DocumentEncoding>> {};

// The limits hold in every encoding the parser reads, with the same texts.
TEST_P(ParseImzmlBoundInEncoding, BothReadersStopAtTheLimitAndTheDocumentIsRefused) {
  const auto& [bound, encoding] = GetParam();
  const tavri::test::TempDir dir;
  const auto [path, refusal] = bound.write(dir.path().string());
  ms::importer::test::encodeFile(path, encoding);
  expectBoundedRefusal(path, refusal);
}

INSTANTIATE_TEST_SUITE_P(ImzML, ParseImzmlBoundInEncoding,
                         testing::Combine(testing::ValuesIn(boundCases()),
                                          testing::ValuesIn(ms::importer::test::documentEncodings())),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(ParseImzmlFile, RefusesAnEntityExpansionBomb) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  std::string prolog = "<!DOCTYPE mzML [<!ENTITY a0 \"lol\">";
  for (int level = 1; level <= 9; ++level) {
    prolog += "<!ENTITY a" + std::to_string(level) + " \"";
    for (int copy = 0; copy < 10; ++copy) prolog += "&a" + std::to_string(level - 1) + ";";
    prolog += "\">";
  }
  fixture.withProlog(prolog + "]>\n").withSoftwareXml("&a9;");
  MzML model("");
  tavri::test::RecordingCallback callback;
  EXPECT_THAT([&] { parseImzmlFile(model, fixture.write(), callback); },
              testing::ThrowsMessage<std::runtime_error>(StartsWith("Unable to parse ImzMl: ")));
}

TEST(ParseImzmlFile, ParsesOnSeveralThreadsAtOnce) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  const auto path = fixture.write();
  std::vector<std::size_t> counts(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < counts.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        MzML model("");
        tavri::test::RecordingCallback callback;
        parseImzmlFile(model, path, callback);
        counts[t] += model.spectra().size();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counts, std::vector<std::size_t>(4, 120));
}

TEST(ParseImzmlFile, KeepsOffsetsAsWrittenUntilUnwrapped) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.spectra().resize(3);
  // Offsets written modulo 2^32 by a writer of a file above 4 GiB; 2^32 - 296 = 4294967000.
  fixture.withIntensityArray(0, {std::string("100"), {}, {}, {}})
      .withIntensityArray(1, {std::string("4294967000"), {}, {}, {}})
      .withIntensityArray(2, {std::string("50"), {}, {}, {}});
  auto model = parseFixture(fixture);
  const auto offsets = [&] {
    std::vector<std::uint64_t> values;
    for (const auto& spectrum : model.spectra()) {
      values.push_back(*spectrum.mzArray()->externalOffset());
      values.push_back(*spectrum.intensityArray()->externalOffset());
    }
    return values;
  };
  EXPECT_EQ(offsets(), (std::vector<std::uint64_t>{16, 100, 16, 4294967000, 16, 50}));
  unwrapExternalOffsets(model);
  // The shared m/z array at 16 neither counts as a wrap nor is raised.
  EXPECT_EQ(offsets(), (std::vector<std::uint64_t>{16, 100, 16, 4294967000, 16, 4294967346}));
}

TEST(ImzMlFixture, WritesArraysAtGivenOffsetsIntoASparseFile) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.withoutChecksum().withIntensityArray(1, {std::string("1000"), {}, {}, std::uint64_t{1000}});
  fixture.write();
  std::ifstream ibd(fixture.ibdPath(), std::ios::binary);
  ibd.seekg(1000);
  float values[5] = {};
  ibd.read(reinterpret_cast<char*>(values), sizeof(values));
  // Spectrum 1 of fixture A: [2, 0, 4, 0, 1].
  EXPECT_EQ(std::vector<float>(values, values + 5), (std::vector<float>{2, 0, 4, 0, 1}));
  EXPECT_EQ(std::filesystem::file_size(fixture.ibdPath()), 1020u);
}

TEST(ParseImzmlFile, UnwrapFollowsTheDocumentOrderOfTheArrays) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.processed();
  fixture.spectra().resize(2);
  auto model = parseFixture(fixture);
  // Processed layout: m/z 16, intensities 56, m/z 76, intensities 116; all ascending.
  unwrapExternalOffsets(model);
  EXPECT_EQ(model.spectra()[1].mzArray()->externalOffset(), 76u);
  EXPECT_EQ(model.spectra()[1].intensityArray()->externalOffset(), 116u);
}

struct ExampleCase {
  const char* file;
  IbdBinaryType binaryType;
  const char* uuid;
  const char* sha1;
};

class ParseImzmlExample : public testing::TestWithParam<ExampleCase> {};

TEST_P(ParseImzmlExample, ReadsTheStandardsExample) {
  MzML model("");
  tavri::test::RecordingCallback callback;
  parseImzmlFile(model, exampleFile(GetParam().file), callback);
  EXPECT_FALSE(callback.hasError());
  const auto& content = *model.fileDescription()->fileContent();
  EXPECT_EQ(content.ibdBinaryType(), GetParam().binaryType);
  EXPECT_EQ(uuidToString(*content.uuid()), GetParam().uuid);
  EXPECT_EQ(content.sha1(), GetParam().sha1);
  EXPECT_EQ(content.representationType(), RepresentationType::profile);
  // "pixel size (x)" of the imzML 1.1 vocabulary.
  EXPECT_EQ(model.scanSettings().pixelSizeX(), 100.0);
  EXPECT_EQ(model.scanSettings().pixelSizeY(), 100.0);
  EXPECT_EQ(model.scanSettings().maxDimensionX(), 300.0);
  EXPECT_EQ(model.scanSettings().maxCountOfPixelsX(), 3u);
  ASSERT_EQ(model.spectra().size(), 9u);
  for (std::uint64_t k = 0; k < 9; ++k) {
    const auto& spectrum = model.spectra()[k];
    EXPECT_EQ(spectrum.scan().positionX(), 1 + k % 3);
    EXPECT_EQ(spectrum.scan().positionY(), 1 + k / 3);
    EXPECT_EQ(spectrum.mzArray()->externalArrayLength(), 8399u);
    EXPECT_EQ(spectrum.intensityArray()->externalEncodedLength(), 8399u * 4);
    EXPECT_EQ(spectrum.polarity(), ScanPolarity::negative);
  }
  // Both list the software of the vendor and the converter ("custom unreleased software tool" without value).
  EXPECT_EQ(model.softwareList()->items().at(1).name(), "custom unreleased software tool");
}

INSTANTIATE_TEST_SUITE_P(ImzML, ParseImzmlExample,
                         testing::Values(ExampleCase{"Example_Continuous.imzML", IbdBinaryType::continuous,
                                                     "554a27fa-79d2-4766-9a2c-862e6d78b1f3",
                                                     "a5be532d25997b71be6d20c76561ddc4d5307ddd"},
                                         ExampleCase{"Example_Processed.imzML", IbdBinaryType::processed,
                                                     "9d501bdc-5344-4916-b7e9-7e795b02c856",
                                                     "7e8fdb93053915d3edb51b70aa0619ac209964df"}),
                         [](const auto& info) {
                           return std::string(info.param.binaryType == IbdBinaryType::continuous ? "Continuous"
                                                                                                   : "Processed");
                         });

}  // namespace
}  // namespace tavri::ms::importer::imzml
