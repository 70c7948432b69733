/*
 * Runs the file query against small imzML pairs that the fixture writes into a temporary folder,
 * and against two example files on disk. Constructing the query parses the file, checks it and
 * proposes a configuration, so a recording callback already holds the warnings and errors when the
 * constructor returns. The tests then read that configuration, or change a copy and hand it to
 * commitConfig(), which carries it into the model, and use validate() to see whether errors
 * remain. Changes to the fixture have to come before write(), whose returned path feeds the
 * constructor.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/importer/imzml/ImzmlFileQuery.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"

namespace tavri::ms::importer::imzml {
namespace {

using tavri::test::ImzMlFixture;
using Status = ImzmlConfigStatus;

// Gives x a count, a dimension and a pixel size, but y just a pixel size of 10. A disagreement can
// therefore arise for x alone: with a count of 100, dimension 1000 gives 10, while 1005 gives
// 10.05 and contradicts a declared 10.
std::string scanSettingsTerms(const std::string& pixelX, const std::string& dimensionX) {
  return R"(<cvParam cvRef="IMS" accession="IMS:1000042" name="max count of pixels x" value="100"/>)"
         R"(<cvParam cvRef="IMS" accession="IMS:1000044" name="max dimension x" value=")" +
         dimensionX + R"("/><cvParam cvRef="IMS" accession="IMS:1000046" name="pixel size x" value=")" + pixelX +
         R"("/><cvParam cvRef="IMS" accession="IMS:1000047" name="pixel size y" value="10"/>)";
}

TEST(ImzmlFileQuery, FixtureAIsConfiguredWithoutWarnings) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  tavri::test::RecordingCallback callback;
  const ImzmlFileQuery query(fixture.write(), callback);
  EXPECT_TRUE(callback.warnings_.empty());
  EXPECT_TRUE(callback.errors_.empty());
  // The finish is reported exactly once, also when there was nothing to warn about.
  EXPECT_EQ(callback.finished_, 1);
  const auto& config = query.config();
  EXPECT_EQ(config.worstStatus(), Status::OK);
  EXPECT_EQ(config.pixelSizeX.value, 20);
  EXPECT_EQ(config.pixelSizeY.value, 20);
  EXPECT_EQ(config.representationType.value, RepresentationType::profile);
  // Comparing addresses shows that validate() returns the query itself, not a copy, so calls can
  // be chained.
  EXPECT_EQ(&query.validate(), &query);
  EXPECT_EQ(query.model().spectra().size(), 6u);
}

// One change to fixture A and what the check must make of it. The warnings are the complete list
// in the order reported. The statuses cover both axes, but a value is expected for x alone.
struct CheckCase {
  const char* name;
  std::function<void(ImzMlFixture&)> modify;
  std::vector<std::string> warnings;
  Status pixelX, pixelY, representation;
  double pixelXValue;
  RepresentationType representationValue;
};

class ImzmlFileCheck : public testing::TestWithParam<CheckCase> {};

// No case expects an entry in errors_, not even those with Status::Error: a missing pixel size
// reaches the callback as a warning and counts as an error in the configuration alone.
TEST_P(ImzmlFileCheck, ProposesTheConfiguration) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  GetParam().modify(fixture);
  tavri::test::RecordingCallback callback;
  const ImzmlFileQuery query(fixture.write(), callback);
  // Compares whole vectors, so an additional, missing or reordered warning fails the case.
  EXPECT_EQ(callback.warnings_, GetParam().warnings);
  EXPECT_TRUE(callback.errors_.empty());
  const auto& config = query.config();
  EXPECT_EQ(config.pixelSizeX.status, GetParam().pixelX);
  EXPECT_EQ(config.pixelSizeY.status, GetParam().pixelY);
  EXPECT_EQ(config.representationType.status, GetParam().representation);
  EXPECT_EQ(config.pixelSizeX.value, GetParam().pixelXValue);
  EXPECT_EQ(config.representationType.value, GetParam().representationValue);
}

const auto kProfile = RepresentationType::profile;
const auto kCentroid = RepresentationType::centroid;

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores. A Warning status leaves the declared value in place: the
// case with dimension 1005 still proposes 10.
INSTANTIATE_TEST_SUITE_P(
    ImzML, ImzmlFileCheck,
    testing::Values(
        // 1000 / 100 = 10 exactly.
        CheckCase{"PixelSizeMatchesDimension",
                  [](ImzMlFixture& f) { f.withScanSettingsParams(scanSettingsTerms("10", "1000")); },
                  {}, Status::OK, Status::OK, Status::OK, 10, kProfile},
        CheckCase{"PixelSizeDisagreesWithDimension",
                  [](ImzMlFixture& f) { f.withScanSettingsParams(scanSettingsTerms("10", "1005")); },
                  {"Imzml file check: Pixel size x does not match the specified max dimension x and pixel count x"},
                  Status::Warning, Status::OK, Status::OK, 10, kProfile},
        CheckCase{"PixelArea",
                  [](ImzMlFixture& f) {
                    // A lone term named "pixel size", without the x, is taken as an area: 100
                    // gives a side of sqrt(100) = 10. It serves both axes, so y is OK too although
                    // it has no term of its own.
                    f.withScanSettingsParams(
                        R"(<cvParam cvRef="IMS" accession="IMS:1000046" name="pixel size" value="100"/>)");
                  },
                  {}, Status::OK, Status::OK, Status::OK, 10, kProfile},
        CheckCase{"NoPixelSizes", [](ImzMlFixture& f) { f.withScanSettingsParams(""); },
                  {"Imzml file check: No pixel size x specified", "Imzml file check: No pixel size y specified"},
                  Status::Error, Status::Error, Status::OK, 0, kProfile},
        CheckCase{"RepresentationMismatch",
                  [](ImzMlFixture& f) { f.centroid().withFileContentRepresentation("MS:1000128", "profile spectrum"); },
                  {"Imzml file check: Mismatching representation type. FileContent: \"profile spectrum\", "
                   "Spectrum: \"centroid spectrum\""},
                  Status::OK, Status::OK, Status::Warning, 20, kCentroid},
        CheckCase{"RepresentationOnlyInFileContent",
                  [](ImzMlFixture& f) {
                    // With no term in the spectra, the file content's type is adopted, but as a
                    // Warning, so that it gets confirmed. When both exist and differ, as in the
                    // case before, the spectrum's term wins.
                    f.withoutRepresentation().withFileContentRepresentation("MS:1000127", "centroid spectrum");
                  },
                  {"Imzml file check: Spectrum should have representation type. Using representation type from "
                   "file content section"},
                  Status::OK, Status::OK, Status::Warning, 20, kCentroid},
        CheckCase{"NoRepresentation", [](ImzMlFixture& f) { f.withoutRepresentation(); },
                  {"Imzml file check: representation type not specified"}, Status::OK, Status::OK, Status::Error, 20,
                  RepresentationType::notSpecified},
        CheckCase{"SpectrumCountDiffers", [](ImzMlFixture& f) { f.withSpectrumCount(""); },
                  {"Imzml file check: Number of spectra does not match the count attribute"}, Status::OK,
                  Status::OK, Status::OK, 20, kProfile},
        CheckCase{"NoPolarity", [](ImzMlFixture& f) { f.withoutPolarity(); },
                  {"Imzml file check: Scan polarity not specified"}, Status::OK, Status::OK, Status::OK, 20,
                  kProfile}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImzmlFileQuery, RefusesToCommitErrorsAndStaysUnchanged) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.withScanSettingsParams("").withoutRepresentation();
  tavri::test::RecordingCallback callback;
  ImzmlFileQuery query(fixture.write(), callback);
  // The query is handed its own proposal with the errors still in it. The message lists each item
  // with its status, and StrEq pins it down to the final line break.
  EXPECT_THAT([&] { query.commitConfig(query.config()); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq(
                  "ImzmlFileQuery: try to commit config with errors:\nPixel size x: Error\nPixel size y: Error\n"
                  "Representation type: Error\n")));
  // The refusal has to come before the first write into the model. Were the items written one by
  // one and checked on the way, a failed commit would leave some of them behind.
  EXPECT_FALSE(query.model().scanSettings().pixelSizeX().has_value());
  EXPECT_FALSE(query.model().spectra()[0].representationType().has_value());
  EXPECT_TRUE(query.config().hasErrors());
  EXPECT_THAT([&] { query.validate(); }, testing::ThrowsMessage<InvalidParameterException>(
                                             testing::StrEq("ImzmlFile: Imzml config has errors")));
}

TEST(ImzmlFileQuery, CommitWritesTheSettingsIntoTheModel) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.withScanSettingsParams("").withoutRepresentation();
  tavri::test::RecordingCallback callback;
  ImzmlFileQuery query(fixture.write(), callback);
  {
    // The copy lives in this inner scope so that it is gone before the checks below. A commit that
    // kept pointers into it would leave the query's items dangling.
    auto config = std::make_unique<ImzmlConfig>(query.config());
    config->pixelSizeX.value = 25;
    config->pixelSizeY.value = 30;
    config->representationType.value = RepresentationType::centroid;
    // The copied statuses are still Error, because the file gave neither pixel sizes nor a
    // representation. New values do not change them; without this line commitConfig() would throw
    // as in the test above.
    config->setStatusOfAll(Status::Warning);
    query.commitConfig(*config);
  }
  // The committed copy refers to its own items, not to the destroyed configuration.
  EXPECT_EQ(query.config().items().at(0), &query.config().pixelSizeX);
  // The commit takes over the statuses as well as the values, and does not raise a confirmed
  // Warning to OK.
  EXPECT_EQ(query.config().worstStatus(), Status::Warning);
  EXPECT_EQ(query.model().scanSettings().pixelSizeX(), 25.0);
  EXPECT_EQ(query.model().scanSettings().pixelSizeY(), 30.0);
  // One setting of the configuration is written into each spectrum, since the representation is
  // stored per spectrum in the model.
  for (const auto& spectrum : query.model().spectra()) {
    EXPECT_EQ(spectrum.representationType(), RepresentationType::centroid);
  }
  // Warnings do not stop validate(); it objects to errors.
  EXPECT_NO_THROW(query.validate());
}

// An empty spectrum list is no parse failure: the constructor returns normally, the problem goes
// to errors_ and the model can still be read.
TEST(ImzmlFileQuery, NoSpectraIsAnErrorReport) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.spectra().clear();
  tavri::test::RecordingCallback callback;
  const ImzmlFileQuery query(fixture.write(), callback);
  EXPECT_EQ(callback.errors_, std::vector<std::string>{"Imzml file check: No spectra found"});
  EXPECT_TRUE(query.model().spectra().empty());
}

// A file that cannot be parsed is announced twice, through the callback and by the exception
// leaving the constructor. The place in the message counts from 0 while the fixture's ids count
// from 1, hence spectrum 0 with "Scan=1".
TEST(ImzmlFileQuery, ParseFailurePropagates) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.withThirdArray();
  tavri::test::RecordingCallback callback;
  EXPECT_THAT([&] { ImzmlFileQuery(fixture.write(), callback); },
              testing::ThrowsMessage<InvalidImzmlException>(testing::StrEq(
                  "Unable to parse ImzMl: Spectrum 0 (id \"Scan=1\"): spectrum: Expected 2 BinaryDataArrays")));
  EXPECT_TRUE(callback.hasError());
}

TEST(ImzmlFileQuery, StandardExamplesNeedNoConfirmation) {
  for (const auto* name : {"Example_Continuous.imzML", "Example_Processed.imzML"}) {
    // Puts the file's name into a failure message, which would otherwise not tell the two rounds
    // of the loop apart.
    SCOPED_TRACE(name);
    tavri::test::RecordingCallback callback;
    const ImzmlFileQuery query(std::string(TAVRI_TEST_DATA_DIR) + "/imzml/" + name, callback);
    EXPECT_TRUE(callback.warnings_.empty()) << testing::PrintToString(callback.warnings_);
    EXPECT_TRUE(callback.errors_.empty());
    EXPECT_EQ(query.config().worstStatus(), Status::OK);
    // 300 micrometres over 3 pixels.
    EXPECT_EQ(query.config().pixelSizeX.value, 100);
    EXPECT_EQ(query.config().pixelSizeY.value, 100);
    EXPECT_EQ(query.config().representationType.value, RepresentationType::profile);
  }
}

TEST(ImzmlConfig, CopiesReferToTheirOwnItems) {
  ImzmlConfig first;
  first.pixelSizeX.value = 7;
  ImzmlConfig second;
  // Assignment, not copy construction, is under test. If it copied the item pointers as they are,
  // setStatusOfAll() on second would write into first, and first would no longer report the Error
  // it starts with.
  second = first;
  second.setStatusOfAll(Status::OK);
  EXPECT_EQ(first.worstStatus(), Status::Error);
  EXPECT_EQ(second.worstStatus(), Status::OK);
  EXPECT_EQ(second.pixelSizeX.value, 7);
  // A number that matches no enumerator still gets a text instead of failing.
  EXPECT_EQ(toString(static_cast<Status>(7)), "N/A");
}

}  // namespace
}  // namespace tavri::ms::importer::imzml
