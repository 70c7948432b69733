/*
 * Saves, loads and inspects import project files in a fresh temporary folder, covering a full
 * round trip, the defaults for older or sparse documents, refused documents and lookup by name.
 * The project from fileTestProject serves twice, as what is saved and, built anew, as the
 * expectation for what was loaded. The read and failure suites share FileReadCase: each case's
 * document goes to disk through fileTestWrite and is loaded, then compared as a one-line summary
 * or as an error text. Python's JSON parser checks the saved files, so that check does not depend
 * on the reader under test.
 */
#include "tavri/ms/importproject/ImportProjectFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tavri/ms/TransformMatrix.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::importproject {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// A project that uses every member of the file: names with "." and beyond ASCII, nested and
// ignored regions, parameters of every kind (one the file does not keep), meta information.
ImportProject fileTestProject() {
  // The name becomes a member key of the document, and the dot must stay part of it: were it taken
  // as a path separator, the project would end up as "1" nested inside "run".
  ImportProject project("run.1", "/data/base");
  project.setType(ProjectType::FT_PROJECT);
  SourceDescription kidney("kidney.v2", SourceType::IMZML);
  kidney.setFile("/data/kidney \"x\".imzML");
  TransformMatrix transform;
  // 0.1 has no exact binary form, so this entry shows whether enough digits are written. It sits
  // in the first row because the round trip's probe prints just the start of the matrix text.
  transform(0, 3) = 0.1;
  transform(1, 1) = 2.5;
  kidney.setTransform(transform);
  RegionDescription outer("kidney.v2");
  outer.setName("Niere ä");
  RegionDescription inner("left");
  inner.setName("links");
  inner.setIgnore(true);
  outer.getChildren().push_back(inner);
  kidney.getRegions().push_back(outer);
  kidney.getParameters()->set("pixelSizeX", 20.0);
  kidney.getParameters()->set("pixelSizeY", 0.1);
  kidney.getParameters()->set("representationType", std::int32_t{1});
  // This name is not among the source's allowed parameter names, so the saved file must lack it
  // and the round trip has to drop it from its expectation too.
  kidney.getParameters()->set("notKept", std::string("x"));
  // The keys "1" and "0" live in memory only. The file keys its sources by name ("kidney.v2",
  // "plain"), so these keys cannot be used to find a source after a load.
  project.addSource("1", kidney);
  SourceDescription raw("plain", SourceType::RAW);
  raw.getParameters()->set("useProcessed", true);
  project.addSource("0", raw);
  algorithms::MassAxisDefinition axis;
  axis.setMinMz(100.5);
  axis.setMaxMz(900);
  axis.setDataPoints(1000);
  axis.setType(algorithms::LINEAR);
  project.setMassAxis(axis);
  project.getStorage().setType(StorageBuilderType::HDF5);
  project.getStorage().setFileName("/out/p.tvl");
  project.getStorage().setCompression(CompressionMode::OFF);
  project.getStorage().setRebinningType(RebinningType::TicPreserving);
  project.getBaselineRemoval().setType(BaselineRemovalType::TopHat);
  project.getBaselineRemoval().getParameters()->set("filtersize", std::int32_t{50});
  MetaInformation meta;
  // The key holds both "/" and "." and must come back as one flat entry, not as nested levels.
  meta.setValue("Sample/batch.no", "7");
  project.setGlobalMetaInformation(meta);
  return project;
}

std::string fileTestWrite(const tavri::test::TempDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir.file(name);
  // The stream is a temporary, so it is flushed and closed at the end of this statement; the file
  // is complete before its path is returned.
  std::ofstream(path) << text;
  return path;
}

TEST(ImportProjectFileRoundTrip, SaveLoadSaveGivesTheSameDocumentAndTheSameSettings) {
  tavri::test::TempDir dir;
  ImportProjectFile file;
  file.addProject(fileTestProject());
  file.save(dir.file("first.tvp"));
  ImportProjectFile loaded;
  loaded.load(dir.file("first.tvp"));
  loaded.save(dir.file("second.tvp"));

  // Parsed JSON: the source members may come in another order after the load, nothing else differs.
  const std::string probe = R"py(
import json, sys
a = json.load(open(sys.argv[1], encoding='utf-8'))
b = json.load(open(sys.argv[2], encoding='utf-8'))
p = a['run.1']
print(a == b, a['version'], list(a.keys()), list(p.keys()))
print(sorted(p['sources'].keys()), p['globalMetaInformation'], p['defaultMetaInformation'])
k = p['sources']['kidney.v2']
print(k['file'], k['type'], repr(k['transform-matrix'][:26]), list(k['parameters'].keys()))
print(k['parameters']['pixelSizeY'], k['Regions'][0]['name'], k['Regions'][0]['Regions'][0])
print(p['sources']['plain']['Regions'] == '', p['massaxis'], p['storage'], p['baselineremoval'])
)py";
  // Starts at a value other than 0, so the check for success below cannot pass unless the
  // command's status was really stored.
  int status = -1;
  std::ofstream(dir.file("probe.py")) << probe;
  const std::string output = tavri::test::commandOutput("/usr/bin/python3 '" + dir.file("probe.py") + "' '" +
                                                     dir.file("first.tvp") + "' '" + dir.file("second.tvp") + "'",
                                                 status);
  // Empty collections are written as empty texts: the blank before the second line break is the
  // empty default meta information, and the inner region has 'Regions': ''. The double quotes
  // given to setFile do not appear in the expected path. The matrix text is cut at 26 characters:
  // 9 for "1, 0, 0, " and 17 of 0.10000000000000001, which loses its last two digits.
  EXPECT_EQ(output,
            "True 1 ['version', 'run.1'] ['type', 'name', 'basePath', 'globalMetaInformation', "
            "'defaultMetaInformation', 'sources', 'massaxis', 'storage', 'baselineremoval']\n"
            "['kidney.v2', 'plain'] {'Sample/batch.no': '7'} \n"
            "/data/kidney x.imzML IMZML '1, 0, 0, 0.100000000000000' ['pixelSizeX', 'pixelSizeY', "
            "'representationType']\n"
            "{'name': 'pixelSizeY', 'value': '0.10000000000000001', 'type': 'Double'} Niere ä "
            "{'name': 'links', 'id': 'left', 'ignore': '1', 'Regions': ''}\n"
            "True {'type': 'LINEAR', 'minmz': '100.5', 'maxmz': '900', 'datapoints': '1000'} "
            "{'type': 'HDF5', 'compression': 'OFF', 'filename': '/out/p.tvl', 'rebinningType': 'Tic Preserving'} "
            "{'type': 'Top Hat', 'parameters': {'filtersize': {'name': 'filtersize', 'value': '50', 'type': 'Integer'}}}\n");
  EXPECT_EQ(status, 0);

  // An assertion rather than an expectation, because the next line indexes the first project and
  // must not run on an empty list.
  ASSERT_EQ(loaded.getProjects().size(), 1u);
  const auto& project = loaded.getProjects()[0];
  const auto original = fileTestProject();
  EXPECT_EQ(project.getName(), "run.1");
  EXPECT_EQ(project.getBasePath(), "/data/base");
  EXPECT_EQ(project.getType(), ProjectType::FT_PROJECT);
  EXPECT_EQ(project.getBaselineRemoval().getType(), BaselineRemovalType::TopHat);
  EXPECT_EQ(project.getStorage().getRebinningType(), RebinningType::TicPreserving);
  EXPECT_EQ(project.getGlobalMetaInformation().getValues(), original.getGlobalMetaInformation().getValues());
  ASSERT_EQ(project.getSources().size(), 2u);
  for (const auto& entry : project.getSources()) {
    EXPECT_EQ(entry.first.size(), 36u) << "a new UUID as key";
    const auto& source = entry.second;
    // Loaded sources have new keys, so the original is found through the name: "plain" was added
    // under "0", and the other one, the kidney source, under "1".
    const auto& expected = original.getSource(source.getName() == "plain" ? "0" : "1");
    EXPECT_EQ(source.getType(), expected.getType());
    // Compared as text with 17 significant digits, which is enough to tell any two different
    // doubles apart.
    EXPECT_EQ(transformToString(source.getTransform(), 17), transformToString(expected.getTransform(), 17));
    EXPECT_EQ(source.getRegions(), expected.getRegions());
    // A copy, so that narrowing it to the allowed names leaves the original's parameters alone.
    // Only the source holding "notKept" is narrowed; the other is compared whole, so losing its
    // "useProcessed" would fail the test.
    auto kept = *expected.getParameters();
    if (kept.has("notKept")) {
      ParameterMap allowed;
      for (const auto& name : expected.getAllowedParameterNames()) {
        if (kept.has(name)) allowed.set(name, kept.getValues().at(name));
      }
      kept = allowed;
    }
    EXPECT_EQ(*source.getParameters(), kept);
  }
}

// The expected text is a summary from fileReadSummary in the read suite, and the exact exception
// message in the failure suite.
struct FileReadCase {
  const char* name;
  const char* document;
  const char* expected;
};

// What a read project is: "<name> <basePath is the folder> <storage type> <ignore of the first region>".
std::string fileReadSummary(const ImportProjectFile& file, const std::string& folder) {
  std::string summary;
  for (const auto& project : file.getProjects()) {
    summary += project.getName() + (project.getBasePath() == folder ? " folder " : " other ") +
               toString(project.getStorage().getType());
    for (const auto& source : project.getSources()) {
      // Adds a word for every top-level region of every source; child regions are not visited. One
      // project with one ignored region gives "p folder UNKNOWN ignored;".
      for (const auto& region : source.second.getRegions()) summary += region.getIgnore() ? " ignored" : " kept";
    }
    summary += ";";
  }
  return summary;
}

class ImportProjectFileRead : public testing::TestWithParam<FileReadCase> {};

TEST_P(ImportProjectFileRead, FollowsTheVersionAndTheDefaults) {
  tavri::test::TempDir dir;
  ImportProjectFile file;
  file.load(fileTestWrite(dir, "x.tvp", GetParam().document));
  // A project without a base path takes the folder of the file it was read from, which is why the
  // temporary folder is passed for comparison.
  EXPECT_EQ(fileReadSummary(file, dir.path().string()), GetParam().expected);
}

// The argument must be a string literal, since it is joined with its neighbours at compile time.
// That gives the case a constant text for its const char* member, with no temporary string to
// outlive. The caller adds the braces of the project and the document.
#define FILE_READ_REGION(ignore) \
  "\"sources\": {\"s\": {\"Regions\": [{\"name\": \"n\", \"id\": \"i\", \"ignore\": \"" ignore "\"}]}}"

// Without a version, or with one that is no integer such as "2.5", a stored type UNKNOWN is read
// as HDF5; a project with no storage member stays UNKNOWN all the same. An empty text still counts
// as a project, and equal names yield one project each. The ignore flag is read as a number, so
// "01", "+1" and "-0" are accepted.
INSTANTIATE_TEST_SUITE_P(
    Documents, ImportProjectFileRead,
    testing::Values(
        // Files before the version member knew only the HDF5 builder.
        FileReadCase{"noVersion", R"({"p": {"storage": {"type": "UNKNOWN"}}})", "p folder HDF5;"},
        FileReadCase{"versionOne", R"({"version": "1", "p": {"storage": {"type": "UNKNOWN"}}})", "p folder UNKNOWN;"},
        FileReadCase{"versionNoInteger", R"({"version": "2.5", "p": {"storage": {"type": "UNKNOWN"}}})",
                     "p folder HDF5;"},
        FileReadCase{"versionWithBlanks", R"({"version": " 1 ", "p": {"storage": {"type": "UNKNOWN"}}})",
                     "p folder UNKNOWN;"},
        FileReadCase{"noStorage", R"({"p": {}, "comment": "plain texts are no projects"})", "p folder UNKNOWN;"},
        FileReadCase{"nameAndBasePath", R"({"version": "1", "m": {"name": "given", "basePath": "/b"}})",
                     "given other UNKNOWN;"},
        FileReadCase{"sameNameTwice", R"({"version": "1", "p": "", "p": ""})", "p folder UNKNOWN;p folder UNKNOWN;"},
        FileReadCase{"ignoreOne", "{\"p\": {" FILE_READ_REGION("1") "}}", "p folder UNKNOWN ignored;"},
        FileReadCase{"ignoreLeadingZero", "{\"p\": {" FILE_READ_REGION("01") "}}", "p folder UNKNOWN ignored;"},
        FileReadCase{"ignorePlus", "{\"p\": {" FILE_READ_REGION("+1") "}}", "p folder UNKNOWN ignored;"},
        FileReadCase{"ignoreZero", "{\"p\": {" FILE_READ_REGION("0") "}}", "p folder UNKNOWN kept;"},
        FileReadCase{"ignoreMinusZero", "{\"p\": {" FILE_READ_REGION("-0") "}}", "p folder UNKNOWN kept;"}),
    [](const auto& info) { return std::string(info.param.name); });

class ImportProjectFileFailure : public testing::TestWithParam<FileReadCase> {};

// A failed load names the file and the reason on the error stream, passes the reason on and
// keeps what the object held.
TEST_P(ImportProjectFileFailure, ReportsTheReasonAndKeepsTheObject) {
  tavri::test::TempDir dir;
  const std::string good = fileTestWrite(dir, "good.tvp", R"({"version": "1", "kept": ""})");
  ImportProjectFile file;
  file.load(good);
  const std::string id = file.getId();
  const std::string path = fileTestWrite(dir, "x.tvp", GetParam().document);
  // Capturing starts after the good load, so the text compared below comes from the failing load
  // alone.
  testing::internal::CaptureStderr();
  EXPECT_THAT([&] { file.load(path); }, ThrowsMessage<std::exception>(StrEq(GetParam().expected)));
  // The report adds its own full stop to the reason. A reason that already ends in one therefore
  // shows two, as in "Unknown mass axis type 'CUBIC'..".
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Unable to parse json file \"" + path + "\": " + GetParam().expected + ".\n");
  EXPECT_EQ(file.getId(), id);
  ASSERT_EQ(file.getProjects().size(), 1u);
  EXPECT_EQ(file.getProjects()[0].getName(), "kept");
}

// The integer 2147483648 is 2^31, one more than a signed 32-bit value can hold. Blanks around a
// version are tolerated, but the one after "IMZML" is not. The matrix text has three rows of four
// numbers where four rows are needed.
INSTANTIATE_TEST_SUITE_P(
    Documents, ImportProjectFileFailure,
    testing::Values(
        FileReadCase{"ignoreTrue", "{\"p\": {" FILE_READ_REGION("true") "}}",
                     "bad lexical cast: source type value could not be interpreted as target"},
        FileReadCase{"ignoreMinusOne", "{\"p\": {" FILE_READ_REGION("-1") "}}",
                     "bad lexical cast: source type value could not be interpreted as target"},
        FileReadCase{"regionWithoutId", R"({"p": {"sources": {"s": {"Regions": [{"name": "n"}]}}}})",
                     "No such node (id)"},
        FileReadCase{"parameterWithoutValue",
                     R"({"p": {"baselineremoval": {"parameters": {"sigma": {"name": "sigma", "type": "Double"}}}}})",
                     "No such node (value)"},
        FileReadCase{"integerOutOfRange",
                     R"({"p": {"baselineremoval": {"parameters": {"x": {"name": "x", "value": "2147483648", "type": "Integer"}}}}})",
                     "bad lexical cast: source type value could not be interpreted as target"},
        FileReadCase{"sourceTypeWithBlank", R"({"p": {"sources": {"s": {"type": "IMZML "}}}})",
                     "bad lexical cast: source type value could not be interpreted as target"},
        FileReadCase{"threeLineMatrix",
                     R"({"p": {"sources": {"s": {"transform-matrix": "1, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n"}}}})",
                     "Unable to parse matrix: '1, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n'."},
        // An unknown word would leave a type no axis can be generated for.
        FileReadCase{"unknownAxisType", R"({"p": {"massaxis": {"type": "CUBIC"}}})", "Unknown mass axis type 'CUBIC'."},
        // A negative count would be taken as nearly 2^64 points.
        FileReadCase{"negativeDataPoints", R"({"p": {"massaxis": {"datapoints": "-5"}}})",
                     "Invalid number of mass axis data points: -5."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImportProjectFile, FindsTheFirstProjectOfAName) {
  ImportProjectFile file;
  file.addProject(ImportProject("a", "/"));
  file.addProject(ImportProject("twice", "/"));
  file.addProject(ImportProject("twice", "/"));
  // Indexes count from 0: "a" is 0 and the two equal names are 1 and 2, so the earlier one is
  // returned. -1 stands for no match.
  EXPECT_EQ(file.findProject("twice"), 1);
  EXPECT_EQ(file.findProject("none"), -1);
  EXPECT_NE(file.getId(), ImportProjectFile().getId());
}

TEST(ImportProjectFileLoad, SkipsParametersOfUnknownKindsAndRefusesAnEmptyPath) {
  tavri::test::TempDir dir;
  ImportProjectFile file;
  // "Float" is not a kind the reader knows, so that parameter is dropped without failing the load.
  // The second one has the key "it" but the name "iterations", which shows which of the two is
  // used for storing.
  file.load(fileTestWrite(dir, "x.tvp", R"({"p": {"baselineremoval": {"type": "Convolution", "parameters": {
      "sigma": {"name": "sigma", "value": "1.5", "type": "Float"},
      "it": {"name": "iterations", "value": "7", "type": "Integer"}}}}})"));
  const auto& parameters = *file.getProjects().at(0).getBaselineRemoval().getParameters();
  EXPECT_FALSE(parameters.has("sigma"));
  EXPECT_EQ(parameters.getInt("iterations"), 7) << "stored under the parameter's own name";

  // An empty path is refused without the "Unable to parse" report that a bad document causes, so
  // the error stream has to stay empty.
  testing::internal::CaptureStderr();
  EXPECT_THAT([&] { file.load(""); }, ThrowsMessage<std::runtime_error>(StrEq("Provided filename is empty.")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace tavri::ms::importproject
