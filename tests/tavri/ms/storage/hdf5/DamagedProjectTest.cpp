/*
 * Builds small HDF5 project files, damages them in one chosen way and checks how the storage layer
 * answers. A table of damage functions with their expected texts drives two suites: one reads the
 * damaged project as a user would, the other compares the file's hash before and after a refused
 * opening. Opening, reading and converting damaged files mostly happens in a child process, and
 * the message that comes back is compared in full. Files are changed in an inner scope or a
 * helper, so that the handle is closed before the next opening. Later tests cover block reads,
 * journals, conversion of older schema versions, groups linked twice and very deep region trees.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/NoCallback.h"
#include "tavri/TavriException.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/SchemaUpgrade.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using test::errorInChildProcess;
using test::TempDir;
using testing::StrEq;

// Far more than any machine holds: reading it whole would ask for terabytes.
constexpr std::uint64_t kDamagedHuge = std::uint64_t{1} << 40;

// Opens the project and reads what a user reaches: every spectrum, the mass axis, every region's
// spots, each spot's coordinates and transform.
void damagedReadWholeProject(const std::string& fileName) {
  const auto project = test::openProject(fileName);
  auto& storage = *project.storage;
  const auto spectraGroup = storage.getSpectraGroups();
  std::vector<double> masses;
  spectraGroup->getGlobalMassAxis()->getPositions(masses);
  const auto registration = storage.getRegistration();
  // The spectra group's spot count drives the loop, and the registration is asked for the same
  // indices. A registration with fewer spots than the spectra would therefore be read out of range
  // here if opening had let it through.
  for (std::uint64_t spot = 0; spot < spectraGroup->getSpots().size(); ++spot) {
    spectraGroup->getSpectrum(spot);
    registration->getCoordinate(spot);
    registration->getSpotPixelToWorld(spot);
  }
  for (const auto& region : storage.getRegions()) region->getSpots();
}

// One way to damage a project. The name becomes the suffix of the generated test name, so it must
// be unique in its table and hold only letters, digits or underscores. The expected text is
// compared in full, and "no error" stands for a project that reads without an exception.
struct DamageCase {
  const char* name;
  std::function<void(HDF5File&)> damage;
  const char* expected;
};

// 3 x 2 spots, 5 bins, the region "A" with two spots.
std::string damagedBaseProject(const TempDir& dir) {
  // The sizes in the expected texts come from here: 3 x 2 gives 6 spots, numbered 0 to 5, and 5
  // bins, numbered 0 to 4. Changing them means changing the table below as well.
  return test::TestProject(dir.file("whole.tvl")).spots(3, 2).bins(5).region("/Regions", "A", "A", {0, 1}).write();
}

// The old dataset goes first, because the new one has another shape under the same path. All
// values are 1.0, an ordinary finite number, so it is the shape that gets refused and not the
// content.
void damagedReplaceMatrix(HDF5File& file, const std::string& path, std::size_t rows, std::size_t columns) {
  file.remove(Hdf5Path(path));
  file.writeMatrix(Hdf5Path(path), HDF5File::DoubleMatrix(rows, columns, 1.0));
}

// Declares the extent and writes no values. That is what lets a dataset claim 2^40 rows or columns
// in a test, where writing them would take terabytes.
void damagedDeclare(HDF5File& file, const std::string& path, std::uint64_t rows, std::uint64_t columns) {
  file.remove(Hdf5Path(path));
  file.createDataSet2D(Hdf5Path(path), HDF5File::DataType::Float, rows, columns);
}

// The list is unsigned, so this helper can store a spot that is too large but not a negative one;
// the case with -1 writes its own signed matrix.
void damagedRootSpots(HDF5File& file, const std::vector<std::uint64_t>& spots) {
  file.remove(Hdf5Path("/Regions/SpotList"));
  file.writeVector(Hdf5Path("/Regions/SpotList"), spots);
}

// The length of the vector is the number of bins the axis claims. With five values the length
// agrees with the spectra and only the content can be refused; with four the length itself is
// wrong.
void damagedAxis(HDF5File& file, const std::vector<double>& masses) {
  const Hdf5Path axis("/SamplePositions/GlobalMassAxis/SamplePositions");
  file.remove(axis);
  file.writeVector(axis, masses, HDF5File::FloatStorage::Float);
}

// The base project with the damage done to it.
std::string damagedProject(const TempDir& dir, const DamageCase& damage) {
  // The damage goes to a copy with a name of its own. The handle is local and closes on return, so
  // callers can open the file again at once, also from another process.
  const std::string fileName = dir.file("damaged.tvl");
  std::filesystem::copy_file(damagedBaseProject(dir), fileName);
  HDF5File file(fileName, false);
  damage.damage(file);
  return fileName;
}

// Each test gets its own temporary folder and project, so no damage reaches another case.
class DamagedProject : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedProject, IsRefusedWithATextNamingTheObjectAndBothSizes) {
  TempDir dir;
  const std::string fileName = damagedProject(dir, GetParam());
  // The reading runs in a child process: a crash or a failed huge allocation there ends the child
  // and shows up as a wrong text, while the remaining cases still run.
  EXPECT_THAT(errorInChildProcess([&] { damagedReadWholeProject(fileName); }), StrEq(GetParam().expected));
}

// The two datasets are laid out crosswise: "spectra" has a row per spot and a column per bin,
// "images" a row per bin and a column per spot. So the intact shapes are 6 x 5 and 5 x 6, and the
// same pair of arguments to damagedDeclare means different things for each.
const std::string kDamagedSpectra = "/SpectraGroups/InitialMeasurement/spectra";
const std::string kDamagedImages = "/SpectraGroups/InitialMeasurement/images";

// Each case starts from the intact base project. Where one damage breaks several agreements, the
// text also fixes which check comes first: spectra with 5 spots disagree with "nSpots" and with
// the images, and it is the disagreement with "nSpots" that must be reported.
const DamageCase kDamagedCases[] = {
        DamageCase{"whole", [](HDF5File&) {}, "no error"},
        DamageCase{"absurdSpotCount", [](HDF5File& file) { file.setTag(Hdf5Path(), "nSpots", "100000000000"); },
                   "/SpectraGroups/InitialMeasurement/spectra has 6 spots, tag \"nSpots\" of / has 100000000000"},
        DamageCase{"spotCountNoNumber", [](HDF5File& file) { file.setTag(Hdf5Path(), "nSpots", "6 spots"); },
                   "Tag \"nSpots\" of / is not a number of spots: \"6 spots\""},
        DamageCase{"negativeSpotCount", [](HDF5File& file) { file.setTag(Hdf5Path(), "nSpots", "-1"); },
                   "Tag \"nSpots\" of / is not a number of spots: \"-1\""},
        // "spectra" may hold unwritten rows beyond "nSpots"; the registration may not.
        DamageCase{"fewerSpotsThanSpectra", [](HDF5File& file) { file.setTag(Hdf5Path(), "nSpots", "5"); },
                   "/Registrations/0/Coordinates has 6 spots, tag \"nSpots\" of / has 5"},
        DamageCase{"imagesOfOneSpotMore", [](HDF5File& file) { damagedDeclare(file, kDamagedImages, 5, 7); },
                   "/SpectraGroups/InitialMeasurement/images has 7 spots, /SpectraGroups/InitialMeasurement/spectra "
                   "has 6"},
        DamageCase{"imagesDeclaredHuge",
                   [](HDF5File& file) { damagedDeclare(file, kDamagedImages, 5, kDamagedHuge); },
                   "/SpectraGroups/InitialMeasurement/images has 1099511627776 spots, "
                   "/SpectraGroups/InitialMeasurement/spectra has 6"},
        DamageCase{"imagesOfOneBinLess", [](HDF5File& file) { damagedDeclare(file, kDamagedImages, 4, 6); },
                   "/SpectraGroups/InitialMeasurement/images has 4 bins, /SpectraGroups/InitialMeasurement/spectra "
                   "has 5"},
        DamageCase{"spectraOfOneSpotLess", [](HDF5File& file) { damagedDeclare(file, kDamagedSpectra, 5, 5); },
                   "/SpectraGroups/InitialMeasurement/spectra has 5 spots, tag \"nSpots\" of / has 6"},
        DamageCase{"axisOneValueShort", [](HDF5File& file) { damagedAxis(file, {100.0, 100.5, 101.0, 101.5}); },
                   "/SamplePositions/GlobalMassAxis/SamplePositions has 4 bins, "
                   "/SpectraGroups/InitialMeasurement/spectra has 5"},
        DamageCase{"axisDeclaredHuge",
                   [](HDF5File& file) {
                     file.remove(Hdf5Path("/SamplePositions/GlobalMassAxis/SamplePositions"));
                     // The axis is one column with a row per bin, so the rows are the number the
                     // text reports: 2^40 = 1099511627776. Its length has to be compared with the
                     // 5 bins of the spectra before any value is fetched.
                     file.createDataSet2D(Hdf5Path("/SamplePositions/GlobalMassAxis/SamplePositions"),
                                          HDF5File::DataType::Float, kDamagedHuge, 1);
                   },
                   "/SamplePositions/GlobalMassAxis/SamplePositions has 1099511627776 bins, "
                   "/SpectraGroups/InitialMeasurement/spectra has 5"},
        DamageCase{"axisNotAscending",
                   [](HDF5File& file) { damagedAxis(file, {100.0, 100.5, 100.25, 101.5, 102.0}); },
                   "/SamplePositions/GlobalMassAxis/SamplePositions is not ascending at bin 2"},
        DamageCase{"axisNotFinite",
                   [](HDF5File& file) {
                     // Comparisons with NaN are false, so a test for a smaller successor alone
                     // would pass over it. The text asks for the check on finite values to speak,
                     // at bin 1. The vector keeps five values so that the length is not what gets
                     // refused.
                     damagedAxis(file, {100.0, std::numeric_limits<double>::quiet_NaN(), 101.0, 101.5, 102.0});
                   },
                   "/SamplePositions/GlobalMassAxis/SamplePositions has a value that is not finite at bin 1"},
        DamageCase{"axisMissing", [](HDF5File& file) { file.remove(Hdf5Path("/SamplePositions/GlobalMassAxis")); },
                   "Missing mass axis /SamplePositions/GlobalMassAxis"},
        DamageCase{"coordinatesOfOneSpotLess",
                   [](HDF5File& file) { damagedReplaceMatrix(file, "/Registrations/0/Coordinates", 3, 5); },
                   "/Registrations/0/Coordinates has 5 spots, tag \"nSpots\" of / has 6"},
        DamageCase{"coordinatesDeclaredHuge",
                   [](HDF5File& file) { damagedDeclare(file, "/Registrations/0/Coordinates", 5, kDamagedHuge); },
                   "/Registrations/0/Coordinates has 1099511627776 spots, tag \"nSpots\" of / has 6"},
        DamageCase{"coordinatesOfTwoRows",
                   [](HDF5File& file) { damagedReplaceMatrix(file, "/Registrations/0/Coordinates", 2, 6); },
                   "/Registrations/0/Coordinates has 2 rows, spot coordinates have 3 or 4"},
        DamageCase{"spotSizesOfOneSpotMore",
                   [](HDF5File& file) { damagedReplaceMatrix(file, "/Registrations/0/SpotSizes", 3, 7); },
                   "/Registrations/0/SpotSizes has 7 spots, tag \"nSpots\" of / has 6"},
        DamageCase{"spotSizesDeclaredHuge",
                   [](HDF5File& file) { damagedDeclare(file, "/Registrations/0/SpotSizes", kDamagedHuge, 6); },
                   "/Registrations/0/SpotSizes has 1099511627776 rows, spot sizes have 2 or 3"},
        DamageCase{"rasterIndicesOfOneSpotLess",
                   [](HDF5File& file) {
                     file.remove(Hdf5Path("/MeasurementRasterIndices"));
                     // Rows are raster index lists and columns are spots, so 1 x 5 lacks the last
                     // spot. The zeros are valid raster indices, which leaves the width as the
                     // only thing wrong.
                     file.writeMatrix(Hdf5Path("/MeasurementRasterIndices"), HDF5File::IntMatrix(1, 5, 0));
                   },
                   "/MeasurementRasterIndices has 5 spots, tag \"nSpots\" of / has 6"},
        DamageCase{"rasterIndicesWithoutRows",
                   [](HDF5File& file) { damagedDeclare(file, "/MeasurementRasterIndices", 0, 6); },
                   "/MeasurementRasterIndices has 0 rows, /Registrations/0/Index needs row 0"},
        DamageCase{"pixelToWorldNotFourByFour",
                   [](HDF5File& file) { damagedReplaceMatrix(file, "/Registrations/0/Rasters/0/PixelToWorld", 3, 4); },
                   "/Registrations/0/Rasters/0/PixelToWorld is 3 x 4, a pixel-to-world transform is 4 x 4"},
        DamageCase{"initialRegistrationRenamed",
                   [](HDF5File& file) { file.move(Hdf5Path("/Registrations/0"), Hdf5Path("/Registrations/1")); },
                   "Missing initial registration /Registrations/0"},
        DamageCase{"spectraGroupMissing",
                   [](HDF5File& file) { file.remove(Hdf5Path("/SpectraGroups/InitialMeasurement")); },
                   "Missing spectra group in /SpectraGroups"},
        DamageCase{"spectraGroupsFolderMissing", [](HDF5File& file) { file.remove(Hdf5Path("/SpectraGroups")); },
                   "Missing spectra group in /SpectraGroups"},
        // Walking down such a link would never end.
        DamageCase{"groupLinkedIntoItself",
                   [](HDF5File& file) { file.link(Hdf5Path("/Regions/A"), Hdf5Path("/Regions/A/loop")); },
                   "HDF5File::walkGroups : /Regions/A/loop links back to /Regions/A"},
        DamageCase{"groupLinkedIntoItsDescendant",
                   [](HDF5File& file) {
                     // The folder puts a group between the region and the link, so the link leads
                     // to an ancestor further up than its own parent. Comparing a link only with
                     // the group that holds it would miss this loop.
                     file.createGroup(Hdf5Path("/Regions/A/folder"));
                     file.link(Hdf5Path("/Regions"), Hdf5Path("/Regions/A/folder/loop"));
                   },
                   "HDF5File::walkGroups : /Regions/A/folder/loop links back to /Regions"},
        DamageCase{"rootRegionMissing", [](HDF5File& file) { file.remove(Hdf5Path("/Regions")); },
                   "Missing root region /Regions"},
        // Read only when asked for: bounded by the project's spots before it is read.
        DamageCase{"regionSpotListDeclaredHuge",
                   [](HDF5File& file) {
                     file.remove(Hdf5Path("/Regions/A/SpotList"));
                     // The element type is the unsigned 64-bit one that spot lists use, so only
                     // the length is wrong. Opening succeeds with this file; the refusal comes
                     // from getSpots in damagedReadWholeProject.
                     file.createDataSet2D(Hdf5Path("/Regions/A/SpotList"), HDF5File::DataType::UInt64, kDamagedHuge,
                                          1);
                   },
                   "/Regions/A/SpotList has 1099511627776 values, the project has 6"},
        // The root's spots are read as the project opens, once.
        DamageCase{"rootSpotBeyondTheSpots", [](HDF5File& file) { damagedRootSpots(file, {0, 1, 2, 3, 4, 6}); },
                   "/Regions/SpotList holds the spot 6, the project has 6 spots"},
        // Stored as signed numbers, -1 would read as spot 0.
        DamageCase{"rootSpotNegative",
                   [](HDF5File& file) {
                     file.remove(Hdf5Path("/Regions/SpotList"));
                     // A signed matrix of 6 rows and 1 column replaces the unsigned list. The
                     // number of entries still matches the project, so it is the sign of one value
                     // that has to be noticed.
                     HDF5File::IntMatrix spots(6, 1, 0);
                     spots(3, 0) = -1;
                     file.writeMatrix(Hdf5Path("/Regions/SpotList"), spots);
                   },
                   "HDF5File::readVector : Dataset /Regions/SpotList holds the value -1, which is no unsigned 64-bit "
                   "integer"},
        // -1 marks a spot in no raster.
        DamageCase{"rasterIndexBelowMinusOne",
                   [](HDF5File& file) {
                     HDF5File::IntMatrix indices(1, 6, 0);
                     // Column 3 is spot 3, and -2 is the first value below the allowed -1. The
                     // other five spots keep the valid index 0.
                     indices(0, 3) = -2;
                     file.remove(Hdf5Path("/MeasurementRasterIndices"));
                     file.writeMatrix(Hdf5Path("/MeasurementRasterIndices"), indices);
                   },
                   "/MeasurementRasterIndices holds the raster index -2 for spot 3 in row 0, a raster index is 0 or "
                   "more, or -1 for a spot in no raster"},
        DamageCase{"pixelToWorldNotFinite",
                   [](HDF5File& file) {
                     const Hdf5Path path("/Registrations/0/Rasters/0/PixelToWorld");
                     HDF5File::DoubleMatrix transform;
                     // The stored transform is read and written back with one element changed, so
                     // it stays 4 x 4 and passes the check on its shape. Only the infinity at row
                     // 1, column 3 is left to find.
                     file.readMatrix(path, transform);
                     transform(1, 3) = std::numeric_limits<double>::infinity();
                     file.remove(path);
                     file.writeMatrix(path, transform);
                   },
                   "/Registrations/0/Rasters/0/PixelToWorld holds inf at row 1, column 3, which is not finite"},
        DamageCase{"massAxisOfAnotherKind",
                   [](HDF5File& file) { file.setTag(Hdf5Path("/SamplePositions/GlobalMassAxis"), "type", "MzRange"); },
                   "/SamplePositions/GlobalMassAxis has the type \"MzRange\", a mass axis has the type "
                   "\"SamplePositions\""},
        // Reads stay inside the project's 6 spots, whatever the datasets claim.
        DamageCase{"spectraDeclaredHuge",
                   [](HDF5File& file) {
                     // Both datasets have to claim the same spot count, since images that disagree
                     // with the spectra are refused as in "imagesDeclaredHuge". The tag "nSpots"
                     // still says 6, and more rows in "spectra" than that are allowed, so the
                     // project opens and reads its 6 spots.
                     damagedDeclare(file, kDamagedSpectra, kDamagedHuge, 5);
                     damagedDeclare(file, kDamagedImages, 5, kDamagedHuge);
                   },
                   "no error"},
        DamageCase{"importUnfinished", [](HDF5File& file) { file.setTag(Hdf5Path(), "Import/Finished", "false"); },
                   "The import that made this project did not finish: the project is incomplete. Import the data "
                   "again."}};

// The case name takes the place of the running number in the test name, so a failure names its
// damage and a single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Opening, DamagedProject, testing::ValuesIn(kDamagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every reason to refuse a project at opening, with the text the caller is told: the damages
// above that opening finds, and the files that are no current projects.
std::vector<DamageCase> damagedRefusals() {
  // Collected anew on each call from the table above and the local list below. The result feeds
  // the suite that only opens projects, so a case belongs here only if HDF5Storage::open itself
  // refuses it.
  std::vector<DamageCase> refusals;
  for (const auto& damage : kDamagedCases) {
    // Opened, and refused only when its spots are read.
    const std::string name = damage.name;
    // The cases are left out by name. Renaming one of them in the table without changing it here
    // would bring it into the opening suite, where it fails because opening raises no such error.
    if (name != "whole" && name != "regionSpotListDeclaredHuge" && name != "spectraDeclaredHuge") {
      refusals.push_back(damage);
    }
  }
  const auto unknownType = [](const std::string& path) {
    // The path is captured by value: the returned function runs long after the argument of
    // unknownType is gone.
    return [path](HDF5File& file) {
      file.createGroup(Hdf5Path(path));
      file.setTag(Hdf5Path(path), "type", "pca");
    };
  };
  const DamageCase others[] = {
      {"versionMissing", [](HDF5File& file) { file.remove(Hdf5Path("/Version")); }, "Not a Tavri file"},
      {"versionOlder", [](HDF5File& file) { file.writeValue(Hdf5Path("/Version"), std::uint64_t{31}); },
       "Wrong schema version, file has version 31 expected is version 32"},
      // 2^32 + 32: its lower 32 bits alone would read as the current version.
      {"versionBeyond32Bits",
       [](HDF5File& file) { file.writeValue(Hdf5Path("/Version"), (std::uint64_t{1} << 32) + 32); },
       "Wrong schema version, file has version 4294967328 expected is version 32"},
      // Type names are compared with their case.
      {"unknownTypeInACollection", unknownType("/ComponentAnalyses/x"),
       "/ComponentAnalyses/x has the unknown type \"pca\""},
      {"unknownTypeInsideARegion", unknownType("/Regions/A/x"), "/Regions/A/x has the unknown type \"pca\""},
      {"attributeFlagsNoNumber",
       [](HDF5File& file) {
         // The type and the name are valid, so loading gets as far as "Flags", whose value cannot
         // be read as a number. The part of the text after the colon is the message of the lexical
         // cast, passed on with the path and type in front.
         const Hdf5Path attribute("/AttributeRegions/t");
         file.createGroup(attribute);
         file.setTag(attribute, "type", "AttributeRegion");
         file.setTag(attribute, "name", "Tissue");
         file.setTag(attribute, "Flags", "many");
       },
       "/AttributeRegions/t of type \"AttributeRegion\" cannot be loaded: bad lexical cast: source type value "
       "could not be interpreted as target"},
      {"snapshotGroupMissing", [](HDF5File& file) { file.remove(Hdf5Path("/StorageSnapshots")); },
       "Missing group /StorageSnapshots"},
      {"snapshotGroupADataset",
       [](HDF5File& file) {
         // Something does exist at the path in this case, but it is a dataset. The text is the
         // same as for a missing group, so a check for mere existence would not be enough.
         file.remove(Hdf5Path("/StorageSnapshots"));
         file.writeValue(Hdf5Path("/StorageSnapshots"), 1.0);
       },
       "Missing group /StorageSnapshots"},
  };
  refusals.insert(refusals.end(), std::begin(others), std::end(others));
  return refusals;
}

// A program killed while it wrote: the file stays marked as open for writing, and the data written
// since the last flush lies beyond the end that the file's superblock records.
void damagedKillWriter(const std::string& fileName) {
  // The child is expected to die from the signal, reported as 128 plus its number, so 137 for
  // signal 9. A fatal assertion leaves only this helper; the calling test goes on after a failure
  // here.
  ASSERT_EQ(test::runInChildProcess([&] {
              HDF5File file(fileName, false);
              // About a million doubles, 8 MiB in memory, are written and not flushed. SIGKILL
              // cannot be caught, so the destructor of the file does not run and nothing gets a
              // chance to finish the file or clear its mark.
              file.writeVector(Hdf5Path("/unflushed"), std::vector<double>(1 << 20, 1.0));
              ::raise(SIGKILL);
              return 0;
            }),
            128 + SIGKILL);
}

// A damage, and whether a writer is killed on the damaged file afterwards. The second part checks
// that a refusal does not first repair or roll back the file.
struct RefusedCase {
  DamageCase damage;
  bool killedWriter;
};

class RefusedProject : public testing::TestWithParam<RefusedCase> {};

// The order matters: damage, then the killed writer, then the hash. Both earlier steps change the
// file, so a hash taken before them would differ without any fault of the opening.
TEST_P(RefusedProject, IsLeftByteForByteAsItWas) {
  TempDir dir;
  const std::string fileName = damagedProject(dir, GetParam().damage);
  if (GetParam().killedWriter) {
    damagedKillWriter(fileName);
    // Proves that the setup worked. If the plain HDF5 tool could still list the file, the killed
    // writer would have left no trace and the case would only repeat the one without it.
    ASSERT_NE(test::runCommand("h5dump -H '" + fileName + "' > /dev/null 2>&1"), 0) << "the file is not marked open";
  }
  const std::string before = test::fileSha256(fileName);
  const auto size = std::filesystem::file_size(fileName);
  // Only the error is of interest; the opened storage is dropped. As the child has ended before
  // the file is measured again, a change made while closing or exiting would be seen too.
  EXPECT_THAT(errorInChildProcess([&] { HDF5Storage::open(fileName); }), StrEq(GetParam().damage.expected));
  EXPECT_EQ(std::filesystem::file_size(fileName), size);
  EXPECT_EQ(test::fileSha256(fileName), before);
}

std::vector<RefusedCase> refusedCases() {
  std::vector<RefusedCase> cases;
  // Pairs every refusal with both states of the file. The suffix added to the name of the second
  // round keeps the test names unique, as in "versionOlder" and "versionOlderAfterAKilledWriter".
  for (const bool killedWriter : {false, true}) {
    for (const auto& damage : damagedRefusals()) cases.push_back({damage, killedWriter});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Opening, RefusedProject, testing::ValuesIn(refusedCases()), [](const auto& info) {
  return std::string(info.param.damage.name) + (info.param.killedWriter ? "AfterAKilledWriter" : "");
});

TEST(RefusedProject, NotAnHdf5FileIsLeftAsItWas) {
  TempDir dir;
  const std::string fileName = dir.file("notes.tvl");
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the file is opened as a project.
  std::ofstream(fileName) << "not a project";
  EXPECT_THAT(errorInChildProcess([&] { HDF5Storage::open(fileName); }), StrEq("Not a HDF5 file"));
  std::ifstream stream(fileName);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), "not a project");
}

// Whole blocks "to the end" stop at the project's spots, not at a damaged dataset's extent.
TEST(DamagedSpectra, AWholeBlockIsBoundedByTheProjectsSpotsAndBins) {
  TempDir dir;
  // Only the damage of this case is used; the error is compared below with a text of its own.
  const std::string fileName = damagedProject(dir, {"spectraDeclaredHuge",
                                                    [](HDF5File& file) {
                                                      damagedDeclare(file, kDamagedSpectra, kDamagedHuge, 5);
                                                      damagedDeclare(file, kDamagedImages, 5, kDamagedHuge);
                                                    },
                                                    ""});
  EXPECT_THAT(errorInChildProcess([&] {
                const auto project = test::openProject(fileName);
                // The largest index stands for "to the end". With 2^40 spots declared, taking the
                // end from the dataset would ask for a block of terabytes.
                constexpr std::uint64_t toEnd = std::numeric_limits<std::uint64_t>::max();
                RowMajorIntensityBlock images;
                project.storage->getIntensityBlock(images, 0, toEnd, 0, toEnd);
                ColumnMajorIntensityBlock spectra;
                // The bounds are first and last bin, then first and last spot, with the last ones
                // included: 0 to 4 and 0 to 5 give 5 bins and 6 spots, the same block as the one
                // read "to the end".
                project.storage->getIntensityBlock(spectra, 0, 4, 0, 5);
                // Both kinds of block count bins first and spots second, whatever their order in
                // memory. A wrong size is thrown as an error, because only a message gets from the
                // child to the comparison.
                if (images.size1() != 5 || images.size2() != 6 || spectra.size1() != 5 || spectra.size2() != 6) {
                  throw TavriException("blocks of " + std::to_string(images.size1()) + " x " +
                                       std::to_string(images.size2()) + " and " + std::to_string(spectra.size1()) +
                                       " x " + std::to_string(spectra.size2()));
                }
                // Spot 6 is the first one beyond 0 to 5. The damaged datasets do have such a row,
                // so the refusal must come from the project's spot count. Its message is the
                // expected result of the whole child.
                project.storage->getIntensityBlock(images, 0, 0, 6, 6);
              }),
              StrEq("Intensity block: spots 6 to 6 is outside the 6 spots of the project"));
}

// A project whose import did not finish is refused, and a journal beside it stays as found.
TEST(RefusedProject, AJournalBesideItStaysAsItWas) {
  TempDir dir;
  const std::string fileName = damagedProject(
      dir, {"importUnfinished", [](HDF5File& file) { file.setTag(Hdf5Path(), "Import/Finished", "false"); }, ""});
  // The killed writer is what leaves the journal behind. The damage has to be done before, as it
  // opens the file and closes it again.
  damagedKillWriter(fileName);
  const std::string journal = fileName + ".journal";
  ASSERT_TRUE(std::filesystem::exists(journal));
  const std::string before = test::fileSha256(journal);
  EXPECT_THAT(errorInChildProcess([&] { HDF5Storage::open(fileName); }),
              StrEq("The import that made this project did not finish: the project is incomplete. Import the data "
                    "again."));
  // Asked again before hashing, so that a journal removed by the opening fails as missing and not
  // as a changed hash.
  ASSERT_TRUE(std::filesystem::exists(journal));
  EXPECT_EQ(test::fileSha256(journal), before);
}

TEST(KilledWriter, AProjectItLeftOpensAndLosesNothingOfItsFlushedContent) {
  TempDir dir;
  const std::string fileName = damagedBaseProject(dir);
  damagedKillWriter(fileName);
  // The child opens the file first, while it still carries the mark of the killed writer. The
  // second opening below then shows that the project can be opened again afterwards and still
  // holds its region.
  EXPECT_THAT(errorInChildProcess([&] { damagedReadWholeProject(fileName); }), StrEq("no error"));
  const auto project = test::openProject(fileName);
  ASSERT_TRUE(project.storage->getObject("A"));
  EXPECT_EQ(project.storage->getObject("A")->getName().toString(), "A");
}

TEST(DamagedProjectConversion, RefusesAGroupLinkedIntoItselfBeforeAnyStep) {
  TempDir dir;
  const std::string fileName = test::LegacyProject(dir.file("old.tvl"))
                                   .version(21)
                                   .spots(2, 2)
                                   .region("/Regions", "A", "A", {0, 1})
                                   .write();
  {
    HDF5File file(fileName, false);
    // The region gets a child that is the region itself. The scope closes the file before the
    // child process opens it for the conversion.
    file.link(Hdf5Path("/Regions/A"), Hdf5Path("/Regions/A/loop"));
  }
  EXPECT_THAT(errorInChildProcess([&] {
                NoCallback callback;
                HDF5File file(fileName, false);
                runChanges(createChangeList(), file, callback);
              }),
              StrEq("HDF5File::walkGroups : /Regions/A/loop links back to /Regions/A"));
  HDF5File file(fileName, false);
  // Still the version it started with: the loop was found before a step could raise the version
  // and leave a half converted project.
  EXPECT_EQ(readSchemaVersion(file), 21U);
}

// Old projects with a mass axis that claims 2^40 values: the step that reads it whole refuses it
// before it is read.
class DamagedAxisConversion : public testing::TestWithParam<std::uint64_t> {};

TEST_P(DamagedAxisConversion, RefusesAHugeMassAxisBeforeReadingIt) {
  TempDir dir;
  // No bin count is given here. The 4 in the expected text counts the bins that the legacy project
  // has by itself; that 2 x 2 spots also make 4 is a coincidence.
  const std::string fileName = test::LegacyProject(dir.file("old.tvl")).version(GetParam()).spots(2, 2).write();
  {
    HDF5File file(fileName, false);
    const Hdf5Path axis("/SamplePositions/GlobalMassAxis/SamplePositions");
    file.remove(axis);
    // Same path and one column as before, but 2^40 rows. The steps have to compare this with the
    // bins of the spectra before they allocate memory for the values.
    file.createDataSet2D(axis, HDF5File::DataType::Float, kDamagedHuge, 1);
  }
  EXPECT_THAT(errorInChildProcess([&] {
                NoCallback callback;
                HDF5File file(fileName, false);
                runChanges(createChangeList(), file, callback);
              }),
              StrEq("/SamplePositions/GlobalMassAxis/SamplePositions has 1099511627776 values, "
                    "/SpectraGroups/InitialMeasurement/spectra has 4 bins"));
}

INSTANTIATE_TEST_SUITE_P(Versions, DamagedAxisConversion, testing::Values(16, 19, 22),
                         [](const auto& info) { return "version" + std::to_string(info.param); });

// A region of an old project holding a spot that the project's spectra do not have: refused
// before any step, and the conversion leaves the original as it was, whatever the version.
class DamagedRegionSpotConversion : public testing::TestWithParam<std::uint64_t> {};

TEST_P(DamagedRegionSpotConversion, RefusesARegionSpotBeyondTheSpotCountAndKeepsTheOriginal) {
  TempDir dir;
  // Spot 3 is valid as written, since 2 x 2 spots are numbered 0 to 3. It becomes invalid only
  // through the smaller count set below.
  const std::string fileName = test::LegacyProject(dir.file("old.tvl"))
                                   .version(GetParam())
                                   .spots(2, 2)
                                   .region("/Regions", "A", "A", {0, 3})
                                   .write();
  {
    // Coordinates and raster indices for 4 spots, spectra for 3.
    HDF5File file(fileName, false);
    file.setTag(Hdf5Path(), "nSpots", "3");
    // The root's list is cut to the three remaining spots. Otherwise the root would hold spot 3 as
    // well, and the refusal might name it instead of region A.
    damagedRootSpots(file, {0, 1, 2});
  }
  const std::string before = test::fileSha256(fileName);
  EXPECT_THAT(errorInChildProcess([&] {
                NoCallback callback;
                // Converts by file name and not on an open handle as runChanges does, so the hash
                // of the file under that name shows whether the original was touched.
                convertProjectFile(fileName, callback);
              }),
              StrEq("Region /Regions/A holds spot 3, beyond the project's 3 spots"));
  EXPECT_EQ(test::fileSha256(fileName), before);
  HDF5File file(fileName, true);
  EXPECT_EQ(readSchemaVersion(file), GetParam());
}

// The end of the range is excluded: versions 21 to 31, the last one before the current version 32.
INSTANTIATE_TEST_SUITE_P(Versions, DamagedRegionSpotConversion, testing::Range<std::uint64_t>(21, 32),
                         [](const auto& info) { return "version" + std::to_string(info.param); });

// A region whose group is also linked from elsewhere in the file, at a shallower place than its
// own: the listing still finds it, and everything below it, once at its place under "Regions".
struct DamagedSecondLinkCase {
  // The region is given by its name and looked up in the test, because its path in the file is not
  // known beforehand. The second link is a full path.
  const char* name;
  const char* linkedRegion;
  const char* secondLink;
};

class DamagedSecondLink : public testing::TestWithParam<DamagedSecondLinkCase> {};

TEST_P(DamagedSecondLink, LeavesTheRegionAndItsSubRegionsInTheirPlaces) {
  TempDir dir;
  const std::string fileName = test::TestProject(dir.file("linked.tvl")).spots(3, 2).bins(5).write();
  // Identifiers by region name, taken before the second link exists. They are used again at the
  // end to show that the regions are still found under them.
  std::map<std::string, std::string> ids;
  {
    const auto project = test::openProject(fileName);
    auto& storage = *project.storage;
    const auto root = storage.getRootRegion();
    const auto a = storage.addRegion(*root, ObjectName("A"), {0, 1});
    const auto a1 = storage.addRegion(*a, ObjectName("A1"), {0});
    const auto a11 = storage.addRegion(*a1, ObjectName("A11"), {0});
    const auto b = storage.addRegion(*root, ObjectName("B"), {2});
    for (const auto& region : {a, a1, a11, b}) ids[region->getName().toString()] = region->getId();
  }
  {
    HDF5File file(fileName, false);
    std::map<std::string, std::string> paths;
    // Finds each region's path through its "name" tag. Groups without that tag are passed over,
    // and returning true lets the walk go on down to A11, three levels below the root region.
    file.walkGroups(Hdf5Path("/Regions"), [&](HDF5File::GroupVisit& group) {
      const auto name = group.tags.find("name");
      if (name != group.tags.end()) paths[name->second] = group.path.toString();
      return true;
    });
    // A region missing from the map makes at() throw, so a wrong name in a case fails the test
    // instead of linking something else.
    file.link(Hdf5Path(paths.at(GetParam().linkedRegion)), Hdf5Path(GetParam().secondLink));
  }
  const auto project = test::openProject(fileName);
  auto& storage = *project.storage;
  std::vector<std::string> listed;
  for (const auto& region : storage.getRegions()) {
    // Pairs each region with its parent, so "A1 A" means A1 lies under A. A region found through
    // the second link would show another parent.
    listed.push_back(region->getName().toString() + " " + storage.getParentRegion(*region)->getName().toString());
  }
  // The order is free but the number is not: a region listed a second time through its other link
  // would be a fifth entry and fail.
  EXPECT_THAT(listed, testing::UnorderedElementsAre("A Regions", "A1 A", "A11 A1", "B Regions"));
  for (const auto& [name, spots] : std::map<std::string, std::size_t>{{"A", 2}, {"A1", 1}, {"A11", 1}}) {
    EXPECT_EQ(storage.getSpotList(*storage.getObject(ids.at(name))).size(), spots) << name;
  }
}

// The top groups of the new links, "Bookmarks", "A1" and "Labels", sort before "Regions". A walk
// by name from the top of the file would therefore meet each region at its second link first.
INSTANTIATE_TEST_SUITE_P(
    DamagedProject, DamagedSecondLink,
    testing::Values(DamagedSecondLinkCase{"regionUnderTheRoot", "A", "/Bookmarks/A"},
                    DamagedSecondLinkCase{"subRegion", "A1", "/Bookmarks/A1"},
                    DamagedSecondLinkCase{"subRegionAtTheTop", "A1", "/A1"},
                    DamagedSecondLinkCase{"deepestRegion", "A11", "/Labels/A11"}),
    [](const auto& info) { return std::string(info.param.name); });

// Written group by group from the one above it: each step costs the same however deep it lies.
constexpr const char* kDamagedChainWriter =
    "f = h5py.File(sys.argv[1], 'r+')\n"
    "group = f['Regions']\n"
    "for level in range(2000):\n"
    "    group = group.create_group('r%d' % level)\n"
    "    for name, value in (('type', b'Region'), ('name', b'Level %d' % level), ('Date', b'17-03-15 10:22:33')):\n"
    "        group.attrs.create(name, numpy.array([value]))\n"
    "    group.create_dataset('SpotList', data=numpy.array([1], dtype='u8'))\n"
    "f.close()\n";

TEST(NestedRegions, AChainOf2000OpensWithEveryLevelUnderTheOneAbove) {
  TempDir dir;
  const std::string fileName = test::TestProject(dir.file("chain.tvl")).spots(3, 2).bins(5).write();
  // The script gets the project as its argument and adds 2000 nested groups, r0 to r1999, each a
  // region holding spot 1. It relies on runH5py for the modules it uses.
  test::runH5py(dir.path().string(), kDamagedChainWriter, fileName);
  EXPECT_THAT(errorInChildProcess([&] {
                const auto project = test::openProject(fileName);
                auto& storage = *project.storage;
                std::shared_ptr<StorageObject> parent = storage.getRootRegion();
                for (int level = 0; level < 2000; ++level) {
                  const auto region = storage.getObject("r" + std::to_string(level));
                  // Compares the pointers, not the names: the parent must be the very object that
                  // the previous lookup returned. For level 0 that is the root region.
                  if (!region || storage.getParentRegion(*region) != parent) {
                    throw TavriException("level " + std::to_string(level) + " is not under the one above");
                  }
                  parent = region;
                }
                // Listed from the top down, each level once.
                const auto listed = storage.getRegions();
                for (std::size_t level = 0; level < 2000; ++level) {
                  // The size is checked first, so a list that is too short gives an error text
                  // instead of an access beyond its end. The identifiers equal the group names,
                  // which makes r7 the eighth entry.
                  if (level >= listed.size() || listed[level]->getId() != "r" + std::to_string(level)) {
                    throw TavriException("listing " + std::to_string(listed.size()) + " regions, level " +
                                         std::to_string(level) + " is not in its place");
                  }
                }
                // The loop above proves at least 2000 regions in the right order; this catches
                // further entries after them.
                if (listed.size() != 2000) {
                  throw TavriException("listing " + std::to_string(listed.size()) + " regions");
                }
              }),
              StrEq("no error"));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
