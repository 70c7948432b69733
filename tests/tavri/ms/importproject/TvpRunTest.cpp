/*
 * Runs a separate driver program on saved ".tvp" project files and checks its exit status, its
 * printed output and the target it writes. The shared fixture saves a project to a temporary
 * folder, starts the driver on that file and collects the outcome; results are then read back with
 * h5py or HDF5Storage. Because the project passes through a file and another process, saving and
 * loading it is tested along with the import. The failure and sequence suites extend that fixture
 * with case tables whose functions write the input files before the driver starts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/importer/imzml/ImzmlFileQuery.h"
#include "tavri/ms/importer/imzml/ImzmlSource.h"
#include "tavri/ms/importer/dornet/SQLiteSource.h"
#include "tavri/ms/importproject/ImportProjectFile.h"
#include "tavri/ms/importproject/createSource.h"
#include "tavri/ms/importproject/sourceTypeOf.h"
#include "tavri/ms/importproject/importProjectDocument.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/dornet/DatFixture.h"
#include "tests/tavri/ms/importer/dornet/OxraDoubleEnvironment.h"
#include "tests/tavri/ms/importer/dornet/PeakListFixture.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/ImportProjectFixture.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::importproject {
namespace {

using testing::HasSubstr;

// The test driver on a ".tvp" file: its exit status and everything it printed.
struct TvpRun {
  // Starts at -1 so that a run that was never carried out doesn't look like a success.
  int status = -1;
  std::string output;
};

class TvpRunTest : public testing::Test {
protected:
  std::filesystem::path target() const { return dir_.path() / "p.tvl"; }
  // The driver sees only what the saved file holds, so a setting reaches the import only if the
  // project file keeps it. The options are for what belongs to the run and not to the project.
  TvpRun runProject(const ImportProject& project, const std::string& options = "") {
    ImportProjectFile file;
    file.addProject(project);
    const auto path = dir_.path() / "run.tvp";
    file.save(path);
    TvpRun run;
    // The paths are quoted for the shell, while the options are appended as they are, so
    // "--cancel-after 100" arrives as two arguments. The exit status comes back through the last
    // parameter.
    run.output = tavri::test::commandOutput(std::string("'") + TAVRI_TVP_RUN + "' '" + path.string() + "' " + options,
                                            run.status);
    return run;
  }
  std::string example(const std::string& name) const { return std::string(TAVRI_TEST_DATA_DIR) + "/imzml/" + name; }

  tavri::test::TempDir dir_;
};

// Both copies of the spectra LZ4-compressed, the schema version, the tags of the import.
const char* const kTvpFixtureAProbe = R"py(
f = h5py.File(sys.argv[1], 'r')
tag = lambda key: f.attrs[key][0].decode()
g = f['SpectraGroups/InitialMeasurement']
s, i = g['spectra'], g['images']
print(int(numpy.ravel(f['Version'][()])[0]), s.shape, i.shape)
print(all((s[k] == numpy.array([1 + k, 0, 2 + 2 * k, 0, 1], dtype=numpy.float32)).all() for k in range(6)))
for d in (s, i):
    p = d.id.get_create_plist()
    print([p.get_filter(j)[0] for j in range(p.get_nfilters())])
print(tag('Compressed'), tag('AxisType'), int(tag('Import/Start time')) <= int(tag('Import/End time')))
)py";

// The probe's lines, in order: version and shapes, with the images stored as the transpose of the
// six spectra of five values; the intensities, where spectrum 2 has to be 3, 0, 6, 0, 1; the
// filter ids of both datasets; and the tags, with the start time not after the end time.
TEST_F(TvpRunTest, FixtureAOfOneImzmlSourceIsImportedCompressedWithItsProjectRecorded) {
  tavri::test::ImzMlFixture(dir_.path().string(), "A").write();
  auto project = test::importProjectInto(dir_.path(), target());
  project.addSource("0", test::imzmlSourceDescription("A", "A.imzML"));
  const auto run = runProject(project);
  // Stops here with the driver's own output as the message, since without a target each later step
  // would fail for a less telling reason.
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Baseline removal: None"));

  // Fixture A: 2 zeros in 5 values, compression on.
  EXPECT_EQ(tavri::test::runH5py(dir_.path().string(), kTvpFixtureAProbe, target().string()),
            "32 (6, 5) (5, 6)\nTrue\n[32004]\n[32004]\ntrue Constant True\n");

  const auto storage = storage::hdf5::HDF5Storage::open(target().string());
  // The import stores its project as JSON in the global meta information. Parsed into a tree, it
  // goes through the same reader as a project file, so the record can be loaded like one.
  std::istringstream json(storage->getGlobalMetaInformation().getValue("Import/Project"));
  boost::property_tree::ptree tree;
  boost::property_tree::read_json(json, tree);
  const auto recorded = readImportProjectFile(dir_.path(), tree);
  ASSERT_EQ(recorded.getProjects().size(), 1u);
  const auto& imported = recorded.getProjects()[0];
  // The record holds what the run settled on and not what was asked for: automatic compression
  // became ON, automatic rebinning became None, and the axis left at zero became 100 to 200 with 5
  // points.
  EXPECT_EQ(imported.getStorage().getCompression(), CompressionMode::ON);
  EXPECT_EQ(imported.getStorage().getRebinningType(), RebinningType::None);
  EXPECT_EQ(imported.getMassAxis().getType(), algorithms::CONSTANT);
  EXPECT_EQ(imported.getMassAxis().getMinMz(), 100.0);
  EXPECT_EQ(imported.getMassAxis().getMaxMz(), 200.0);
  EXPECT_EQ(imported.getMassAxis().getDataPoints(), 5u);
  ASSERT_EQ(imported.getSources().size(), 1u);
  EXPECT_EQ(imported.getSources().begin()->second.getName(), "A");
}

// The project leaves rebinning on automatic. The stored values can match the binary file bit for
// bit only if the run didn't resample them.
TEST_F(TvpRunTest, ExampleContinuousWithoutRebinningKeepsTheBinaryFilesValues) {
  auto project = test::importProjectInto(dir_.path(), target());
  project.addSource("0", test::imzmlSourceDescription("c", example("Example_Continuous.imzML"), 100.0, 0));
  const auto run = runProject(project);
  ASSERT_EQ(run.status, 0) << run.output;
  // The intensity arrays at the offsets the document declares for them (every second offset).
  const std::string probe = "document = open('" + example("Example_Continuous.imzML") +
                            "', 'rb').read().decode('latin-1')\ndata = open('" + example("Example_Continuous.ibd") +
                            "', 'rb').read()\n" + R"py(
import re
s = h5py.File(sys.argv[1], 'r')['SpectraGroups/InitialMeasurement/spectra'][()]
offsets = [int(o) for o in re.findall(r'name="external offset" value="(\d+)"', document)][1::2]
same = [numpy.array_equal(s[k].view('<u4'), numpy.frombuffer(data, '<u4', 8399, o)) for k, o in enumerate(offsets)]
print(s.shape, len(same), all(same))
)py";
  // The values are compared as 32-bit integers, so the bits have to agree and not just the
  // numbers. The count 9 is printed too because all() is also true for an empty list, which a
  // pattern without matches would give.
  EXPECT_EQ(tavri::test::runH5py(dir_.path().string(), probe, target().string()), "(9, 8399) 9 True\n");
}

// Rebinning moves intensities to other m/z positions, so single values can't be compared. What has
// to survive is each spectrum's sum, taken over the part that the common axis covers.
TEST_F(TvpRunTest, ExampleProcessedWithTicPreservingRebinningKeepsTheSumsTheAxisCovers) {
  auto project = test::importProjectInto(dir_.path(), target());
  project.addSource("0", test::imzmlSourceDescription("p", example("Example_Processed.imzML"), 100.0, 0));
  project.getStorage().setRebinningType(RebinningType::TicPreserving);
  const auto run = runProject(project);
  ASSERT_EQ(run.status, 0) << run.output;

  tavri::test::RecordingCallback callback;
  const importer::imzml::ImzmlFileQuery query(example("Example_Processed.imzML"), callback);
  // Opens the same example directly, apart from the import, to have the values before rebinning as
  // the reference.
  const importer::imzml::ImzmlSource source(query.validate().model(), example("Example_Processed.ibd"), callback);
  const auto storage = storage::hdf5::HDF5Storage::open(target().string());
  const auto group = storage->getSpectraGroups();
  std::vector<double> axis;
  group->getGlobalMassAxis()->getPositions(axis);
  // An empty axis has to end the test here, as front() and back() below are undefined on one.
  ASSERT_FALSE(axis.empty());
  for (importer::SpotId k = 0; k < 9; ++k) {
    const auto spectrum = source.getSpectrum(k);
    double covered = 0.0;
    for (std::size_t b = 0; b < spectrum.mzValues.size(); ++b) {
      // Values outside the axis have no place in the stored spectrum and are left out of the
      // reference sum. Both end points count as covered.
      if (spectrum.mzValues[b] >= axis.front() && spectrum.mzValues[b] <= axis.back()) covered += spectrum.intensities[b];
    }
    double stored = 0.0;
    for (const float value : group->getSpectrum(k)) stored += value;
    // The tolerance is relative, as stored values are floats and the sums differ in size: a
    // covered sum of 5000 may be off by 0.5.
    EXPECT_NEAR(stored, covered, 1e-4 * covered) << "spectrum " << k;
  }
}

// One failing run. setUp has to write the input files itself, and output is a part of the driver's
// text, not all of it. In the table, status 1 goes with errors the run reports and with
// cancelling, status 2 with faults met in an imzML source or its settings.
struct TvpFailureCase {
  const char* name;
  std::function<void(ImportProject&, tavri::test::TempDir&)> setUp;
  const char* options;
  int status;
  const char* output;
};

class TvpRunFailure : public TvpRunTest, public testing::WithParamInterface<TvpFailureCase> {};

// A run that fails leaves neither the project nor the builder's ".tmp" folder.
TEST_P(TvpRunFailure, ExitsWithItsStatusAndLeavesNoProject) {
  auto project = test::importProjectInto(dir_.path(), target());
  GetParam().setUp(project, dir_);
  const auto run = runProject(project, GetParam().options);
  EXPECT_EQ(run.status, GetParam().status) << run.output;
  EXPECT_THAT(run.output, HasSubstr(GetParam().output));
  // No case creates the target beforehand, so it has to be absent and not merely unchanged.
  EXPECT_FALSE(std::filesystem::exists(target()));
  EXPECT_FALSE(std::filesystem::exists(target().string() + ".tmp"));
}

// Fixture A as "A" and as "D" with the lowest and highest m/z declared as 300 and 400 in every
// spectrum; in "D" the m/z arrays run from 300 to 400 too, unless its declarations contradict
// the arrays of fixture A.
void tvpDeclaredElsewhere(tavri::test::TempDir& dir, bool contradicted = false) {
  tavri::test::ImzMlFixture fixture(dir.path().string(), "D");
  for (std::size_t k = 0; k < fixture.spectra().size(); ++k) {
    // When contradicted, the arrays keep their range of 100 to 200 while the XML added below still
    // declares 300 to 400.
    if (!contradicted) fixture.spectra()[k].mz = {300, 325, 350, 375, 400};
    fixture.withSpectrumXml(k, R"(<cvParam cvRef="MS" accession="MS:1000528" name="lowest observed m/z" value="300"/>)"
                               R"(<cvParam cvRef="MS" accession="MS:1000527" name="highest observed m/z" value="400"/>)");
  }
  fixture.write();
  tavri::test::ImzMlFixture(dir.path().string(), "A").write();
}

// 1000 spectra of fixture A's kind on a 40 x 25 raster.
void tvpThousandSpectra(tavri::test::TempDir& dir) {
  tavri::test::ImzMlFixture fixture(dir.path().string(), "A");
  // The declared pixel counts have to fit the spectra created below: 40 x 25 = 1000.
  fixture.withScanSettingsParams(R"(<cvParam cvRef="IMS" accession="IMS:1000042" name="max count of pixels x" value="40"/>)"
                                 R"(<cvParam cvRef="IMS" accession="IMS:1000043" name="max count of pixels y" value="25"/>)"
                                 R"(<cvParam cvRef="IMS" accession="IMS:1000046" name="pixel size x" value="20"/>)"
                                 R"(<cvParam cvRef="IMS" accession="IMS:1000047" name="pixel size y" value="20"/>)");
  auto& spectra = fixture.spectra();
  // A copy and not a reference, because clear() destroys the element it is taken from.
  const auto first = spectra.front();
  spectra.clear();
  for (std::uint64_t k = 0; k < 1000; ++k) {
    auto spectrum = first;
    // Positions count from 1 and fill the raster row by row: k = 0 gives (1, 1), k = 39 gives (40,
    // 1), k = 40 gives (1, 2) and k = 999 gives (40, 25).
    spectrum.x = 1 + k % 40;
    spectrum.y = 1 + k / 40;
    spectrum.tic.reset();
    spectra.push_back(spectrum);
  }
  fixture.write();
}

// Each row gives its own input files, options, exit status and the text that identifies the
// failure. The expected texts tell at which stage the run stopped: at the project's settings, at a
// source's checks, or while spectra were being read.
INSTANTIATE_TEST_SUITE_P(
    Projects, TvpRunFailure,
    testing::Values(
        TvpFailureCase{"unknownStorageType",
                       [](ImportProject& p, tavri::test::TempDir& dir) {
                         tavri::test::ImzMlFixture(dir.path().string(), "A").write();
                         p.addSource("0", test::imzmlSourceDescription("A", "A.imzML"));
                         p.getStorage().setType(StorageBuilderType::UNKNOWN);
                       },
                       "", 1, "Error: Invalid storage builder properties unknown type?\n"},
        TvpFailureCase{"disjointAxesWithInterpolation",
                       [](ImportProject& p, tavri::test::TempDir& dir) {
                         tvpDeclaredElsewhere(dir);
                         p.addSource("0", test::imzmlSourceDescription("A", "A.imzML"));
                         p.addSource("1", test::imzmlSourceDescription("D", "D.imzML"));
                         p.getStorage().setRebinningType(RebinningType::Interpolation);
                       },
                       "", 1, "Error: Unable to build mass axis: Disjoint mass axes detected\n"},
        TvpFailureCase{"disjointAxesWithoutRebinning",
                       [](ImportProject& p, tavri::test::TempDir& dir) {
                         // The same files as in the case before, but without rebinning the run
                         // ends at the check for a uniform axis and doesn't reach the merge, so
                         // the message is another one.
                         tvpDeclaredElsewhere(dir);
                         p.addSource("0", test::imzmlSourceDescription("A", "A.imzML"));
                         p.addSource("1", test::imzmlSourceDescription("D", "D.imzML"));
                         p.getStorage().setRebinningType(RebinningType::None);
                       },
                       "", 1, "Error: Sources have non uniform mass axis but no rebinning was specified\n"},
        // Declared bounds that the arrays contradict would set the project's axis wrongly.
        TvpFailureCase{"declaredBoundsOutsideTheArrays",
                       [](ImportProject& p, tavri::test::TempDir& dir) {
                         // Apart from D's arrays this is the project of the case before. The
                         // different message shows that the source's own bounds are checked before
                         // the axes are compared with each other.
                         tvpDeclaredElsewhere(dir, true);
                         p.addSource("0", test::imzmlSourceDescription("A", "A.imzML"));
                         p.addSource("1", test::imzmlSourceDescription("D", "D.imzML"));
                         p.getStorage().setRebinningType(RebinningType::None);
                       },
                       "", 2,
                       "Spectrum 0 (id \"Scan=1\"): the lowest observed m/z (MS:1000528) 300 lies outside its m/z "
                       "array, which runs from 100 to 200.\n"},
        TvpFailureCase{"imzmlWithoutItsParameters",
                       [](ImportProject& p, tavri::test::TempDir& dir) {
                         tavri::test::ImzMlFixture(dir.path().string(), "A").write();
                         // Built by hand because imzmlSourceDescription would set both pixel sizes
                         // and the representation type, and their absence is the point of this
                         // case.
                         SourceDescription source("A", SourceType::IMZML);
                         source.setFile("A.imzML");
                         p.addSource("0", source);
                       },
                       "", 2, "ImzmlFileQuery: try to commit config with errors:\n"},
        // The digest taken beside the spectra's read fails at the run's end: what the builder made goes.
        TvpFailureCase{"digestMismatch",
                       [](ImportProject& p, tavri::test::TempDir& dir) {
                         tavri::test::ImzMlFixture(dir.path().string(), "A")
                             .withSha1("0000000000000000000000000000000000000000")
                             .write();
                         p.addSource("0", test::imzmlSourceDescription("A", "A.imzML"));
                       },
                       "", 2, "File integrity check failed. The .idb file (A.ibd) has not been correctly transfered.\n"},
        // The last spectrum cannot be read: the run fails after the builder made the file.
        TvpFailureCase{"truncatedBinaryFile",
                       [](ImportProject& p, tavri::test::TempDir& dir) {
                         tavri::test::ImzMlFixture fixture(dir.path().string(), "A");
                         // Without this the shortened file would also clash with its recorded
                         // digest, and the case wouldn't isolate the failed read.
                         fixture.withoutChecksum().write();
                         // Cuts the end off after the fixture has been written. That hits the last
                         // of the six spectra, number 5 when counting from 0, which the expected
                         // text names.
                         std::filesystem::resize_file(fixture.ibdPath(), std::filesystem::file_size(fixture.ibdPath()) - 4);
                         p.addSource("0", test::imzmlSourceDescription("A", "A.imzML"));
                       },
                       "", 2, "Spectrum 5"},
        TvpFailureCase{"cancelledAfter100Of1000Spectra",
                       [](ImportProject& p, tavri::test::TempDir& dir) {
                         // Fixture A has only six spectra and would be through before a cancel at
                         // 100 takes effect; with 1000 the run is still under way. The expected
                         // progress line shows that reading the spectra had begun.
                         tvpThousandSpectra(dir);
                         p.addSource("0", test::imzmlSourceDescription("A", "A.imzML"));
                       },
                       "--cancel-after 100", 1, "Importing spectra of A\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// One kind of source opened through the same sequence file. A status of 0 also decides that the
// test checks the opened source's type and expects a target.
struct TvpSequenceCase {
  const char* name;
  SourceType type;
  // Writes what the back end reads beside the sequence (folder, sequence path).
  std::function<void(importer::dornet::test::OxraDoubleEnvironment&, const std::string&, const std::string&)> arrange;
  int status;
  const char* output;
};

class TvpRunSequence : public TvpRunTest, public testing::WithParamInterface<TvpSequenceCase> {};

// A sequence whose one area holds the spot (2, 1), through the back end its kind names; the
// raw reader is the tests' stand-in library.
TEST_P(TvpRunSequence, OpensTheBackEndItsKindNames) {
  // Set up for each kind, though only the RAW cases use the reader. It lives to the end of the
  // test, so it is still in place when the driver starts.
  importer::dornet::test::OxraDoubleEnvironment raw(dir_.path().string());
  importer::dornet::test::SequenceFixture fixture(dir_.path().string());
  fixture.area(R"(SpectrumColor="a" Type="0")", "50,50", {"0,0", "1000,-1000"});
  fixture.spectrum("R0X2Y1", {{100.0, 1.0}, {150.0, 0.0}, {200.0, 2.0}});
  const auto sequence = fixture.write();
  // Runs after the sequence is written, because the peak list case derives its database path from
  // the sequence's path.
  GetParam().arrange(raw, dir_.path().string(), sequence);

  auto project = test::importProjectInto(dir_.path(), target());
  SourceDescription description("seq", GetParam().type);
  description.setFile("run.qsx");
  // Set for each kind alike. The rawData case finds it again as a processing line in the driver's
  // output, so the flag survives the project file.
  description.getParameters()->set("useProcessed", true);
  project.addSource("0", description);
  // Only a sequence that can be opened gives a source to ask for its type. This runs in the test's
  // own process and shows which back end was chosen, which the driver's output alone wouldn't.
  if (GetParam().status == 0) {
    NoCallback quiet;
    const auto source = createSource(description, dir_.path(), quiet);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(sourceTypeOf(*source), GetParam().type);
  }
  const auto run = runProject(project);
  EXPECT_EQ(run.status, GetParam().status) << run.output;
  EXPECT_THAT(run.output, HasSubstr(GetParam().output));
  // Covers both outcomes in one line: the target is there exactly when the case expects success.
  EXPECT_EQ(std::filesystem::exists(target()), GetParam().status == 0);
}

// The first three rows write what their kind reads and succeed. The last two fail on opening, one
// because the raw reader is told to, the other because no reduced spectra were written. Their
// message names the file as the description gives it, "run.qsx", without the folder.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TvpRunSequence,
    testing::Values(
        TvpSequenceCase{"rawData", SourceType::RAW, [](auto&, const std::string&, const std::string&) {}, 0,
                        "    Peakora processing: on\n"},
        TvpSequenceCase{"reducedSpectra", SourceType::DAT,
                        [](auto&, const std::string& folder, const std::string&) {
                          // The file shares folder and stem with the sequence "run.qsx", and its
                          // one spot with peaks is (2, 1), the same spot as the sequence's.
                          importer::dornet::test::DatFixture(512, 2, 1, 1, 1, 0)
                              .peaks(2, 1, {{100.0F, 1.0F}, {200.0F, 2.0F}})
                              .write(folder + "/run.dat");
                        },
                        0, "Importing spectra of seq\n"},
        TvpSequenceCase{"peakLists", SourceType::SQLITE,
                        [](auto&, const std::string&, const std::string& sequence) {
                          // Asks SQLiteSource for the path, so the test doesn't repeat the rule by
                          // which the database is named after the sequence.
                          importer::dornet::test::PeakListFixture().rows(2).write(
                              importer::dornet::SQLiteSource::databasePath(sequence));
                        },
                        0, "Importing spectra of seq\n"},
        TvpSequenceCase{"rawDataCannotBeOpened", SourceType::RAW,
                        [](auto& raw, const std::string&, const std::string&) { raw.fail("open"); }, 1,
                        "Error: Unable to open \"run.qsx\"\n"},
        TvpSequenceCase{"reducedSpectraMissing", SourceType::DAT, [](auto&, const std::string&, const std::string&) {},
                        1, "Error: Unable to open \"run.qsx\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::importproject
