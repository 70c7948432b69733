/*
 * Tests two successive schema steps: RenamePropertyToAttributeChange on version 30 projects and
 * LessHardLinksChange on version 31 projects. The first turns property regions into attribute
 * regions; the second gathers mean spectra in one collection, leaves an index of ids in their
 * regions and turns snapshots into bookmarks. LegacyProject writes the starting file, a test
 * applies a step directly, and the result is checked through a text dump of the layout or through
 * the open file. Where a dump is used, the HDF5File is closed first by its scope.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/LessHardLinksChange.h"
#include "tavri/ms/storage/hdf5/RenamePropertyToAttributeChange.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Also the base of the parameterised failure tests, which need the same temporary project path.
class AttributeRegionSteps : public testing::Test {
protected:
  std::string folder() const { return dir_.path().string(); }

  test::TempDir dir_;
  const std::string fileName_ = dir_.file("p.tvl");
};

TEST_F(AttributeRegionSteps, WithoutPropertyRegionsNothingIsRenamedButTheLastStepCreatesTheCollection) {
  test::LegacyProject(fileName_).version(30).write();
  // Taken before the step so that the two dumps can be compared as a whole; any object or value
  // added, lost or changed would show.
  const std::string before = test::dumpProjectLayout(folder(), fileName_);
  {
    HDF5File file(fileName_, false);
    EXPECT_TRUE(RenamePropertyToAttributeChange().apply(file).success);
  }
  EXPECT_EQ(test::dumpProjectLayout(folder(), fileName_), before);
  {
    // The second step runs on the same file. It creates its three collections even when there is
    // nothing to put in them.
    HDF5File file(fileName_, false);
    EXPECT_TRUE(LessHardLinksChange().apply(file).success);
    EXPECT_TRUE(file.getChildElements(Hdf5Path("/AttributeRegions")).empty());
    EXPECT_TRUE(file.getChildElements(Hdf5Path("/StorageSnapshots")).empty());
    EXPECT_TRUE(file.getChildElements(Hdf5Path("/MeanSpectra")).empty());
  }
}

TEST_F(AttributeRegionSteps, PropertyRegionsBecomeAttributeRegions) {
  test::LegacyProject(fileName_).version(30).tag(1, "N1").region("/Regions", "A", "A", {0}, "1").write();
  {
    HDF5File file(fileName_, false);
    // Value-region types elsewhere are not touched.
    test::addObject(file, "/Regions/A/stray", "PropertyValueRegion");
    EXPECT_TRUE(RenamePropertyToAttributeChange().apply(file).success);
  }
  const std::string layout = test::dumpProjectLayout(folder(), fileName_);
  // The text must occur as one unbroken run of lines, so an unexpected child between two of these
  // entries fails the test as well.
  EXPECT_THAT(layout, HasSubstr("/AttributeRegions -\n"
                                "/AttributeRegions/attr1 AttributeRegion\n"
                                "/AttributeRegions/attr1/ValueType = 2\n"
                                "/AttributeRegions/attr1/true1 AttributeValueRegion\n"
                                "/AttributeRegions/attr1/true1/Regions -\n"));
  EXPECT_THAT(layout, HasSubstr("/Regions/A/stray PropertyValueRegion\n"));
  EXPECT_THAT(layout, testing::Not(HasSubstr("/PropertyRegions")));
}

TEST_F(AttributeRegionSteps, MeanSpectraMoveToTheirCollectionAndRegionsIndexThem) {
  // The five mean spectra cover a plain region, an attribute region, a value region and the root
  // region, with and without normalization. For example, a moves from /Regions/R to /MeanSpectra/a
  // with RegionId R, and /Regions/R/MeanSpectra/tic then holds the id a.
  test::LegacyProject(fileName_)
      .version(31)
      .normalization("tic", "Total Ion Count", {1, 1, 1, 1, 1, 1})
      .tag(1, "N1")
      .region("/Regions", "R", "R", {0, 1}, "1")
      .meanSpectrum("/Regions/R", "a", "A", "tic")
      .meanSpectrum("/Regions/R", "b", "B", "")
      .meanSpectrum("/AttributeRegions/attr1", "c", "C", "")
      .meanSpectrum("/AttributeRegions/attr1/true1", "d", "D", "tic")
      .meanSpectrum("/Regions", "e", "E", "")
      .snapshot("s1", "View", "/Regions/R")
      .write();
  {
    HDF5File file(fileName_, false);
    EXPECT_TRUE(LessHardLinksChange().apply(file).success);
  }
  const std::string layout = test::dumpProjectLayout(folder(), fileName_);
  EXPECT_THAT(layout, HasSubstr("/AttributeRegions/attr1 AttributeRegion\n"
                                "/AttributeRegions/attr1/MeanSpectra -\n"
                                "/AttributeRegions/attr1/MeanSpectra/noNormalization = c\n"
                                "/AttributeRegions/attr1/ValueType = 2\n"
                                "/AttributeRegions/attr1/true1 AttributeValueRegion\n"
                                "/AttributeRegions/attr1/true1/MeanSpectra -\n"
                                "/AttributeRegions/attr1/true1/MeanSpectra/tic = d\n"
                                "/AttributeRegions/attr1/true1/Regions -\n"));
  // Spectrum b has no normalization, so it has no NormalizationId here, and its region lists it
  // under noNormalization.
  EXPECT_THAT(layout, HasSubstr("/MeanSpectra -\n"
                                "/MeanSpectra/a MeanSpectrum\n"
                                "/MeanSpectra/a/Intensities = 1.0 2.0 3.0 4.0\n"
                                "/MeanSpectra/a/NormalizationId = tic\n"
                                "/MeanSpectra/a/RegionId = R\n"
                                "/MeanSpectra/b MeanSpectrum\n"
                                "/MeanSpectra/b/Intensities = 1.0 2.0 3.0 4.0\n"
                                "/MeanSpectra/b/RegionId = R\n"
                                "/MeanSpectra/c MeanSpectrum\n"));
  EXPECT_THAT(layout, HasSubstr("/MeanSpectra/c/RegionId = attr1\n"));
  EXPECT_THAT(layout, HasSubstr("/MeanSpectra/d/RegionId = true1\n"));
  // The root region has no id but its group name, so Regions serves as the id.
  EXPECT_THAT(layout, HasSubstr("/MeanSpectra/e/RegionId = Regions\n"));
  EXPECT_THAT(layout, HasSubstr("/Regions/MeanSpectra -\n/Regions/MeanSpectra/noNormalization = e\n"));
  EXPECT_THAT(layout, HasSubstr("/Regions/R Region\n"
                                "/Regions/R/MeanSpectra -\n"
                                "/Regions/R/MeanSpectra/noNormalization = b\n"
                                "/Regions/R/MeanSpectra/tic = a\n"
                                "/Regions/R/PolygonOffsets = 0 8\n"));
  EXPECT_THAT(layout, HasSubstr("/Bookmarks -\n/Bookmarks/s1 Bookmark\n"));
  EXPECT_THAT(layout, HasSubstr("/StorageSnapshots -\n"));
  // The leading slash matters: /StorageSnapshots contains the word Snapshots but not /Snapshots,
  // so the new group does not trip this check.
  EXPECT_THAT(layout, testing::Not(HasSubstr("/Snapshots")));
  HDF5File file(fileName_, false);
  // One hard link is left, the one in the collection. The region's index entry is a string with
  // the id and does not count as a link.
  EXPECT_EQ(file.getReferenceCount(Hdf5Path("/MeanSpectra/a")), 1u);
}

TEST_F(AttributeRegionSteps, SamplePositionsAreRecordedAndSnapshotsRetypedEverywhere) {
  test::LegacyProject(fileName_).version(31).peakList("pl").write();
  {
    HDF5File file(fileName_, false);
    // Both types get the same two children, so the type alone decides whether SamplePositionsId is
    // written.
    for (const char* type : {"ThresholdMzRange", "MzRange"}) {
      const std::string range = std::string("/MzRanges/") + type;
      test::addObject(file, range, type);
      test::addObject(file, range + "/uuid-1", "SamplePositions");
      test::addObject(file, range + "/uuid-2", "SamplePositions");
    }
    // Lies outside the snapshot group, to show that retyping goes by the type tag and not by the
    // place.
    test::addObject(file, "/OpticalImages/old", "Snapshot");
    EXPECT_TRUE(LessHardLinksChange().apply(file).success);
    EXPECT_EQ(file.getString(Hdf5Path("/MzRanges/pl/SamplePositionsId")), "positions-pl");
    // The id is recorded in addition; the child itself stays where it was.
    EXPECT_TRUE(file.hasElement(Hdf5Path("/MzRanges/pl/positions-pl")));
    // A later child overwrites an earlier one; a plain m/z range gets none.
    EXPECT_EQ(file.getString(Hdf5Path("/MzRanges/ThresholdMzRange/SamplePositionsId")), "uuid-2");
    EXPECT_FALSE(file.hasElement(Hdf5Path("/MzRanges/MzRange/SamplePositionsId")));
    EXPECT_EQ(file.getTag(Hdf5Path("/OpticalImages/old"), "type"), "Bookmark");
  }
}

TEST_F(AttributeRegionSteps, TwoMeanSpectraOfOneNormalisationKeepTheLaterInTheIndex) {
  test::LegacyProject(fileName_)
      .version(31)
      .normalization("tic", "Total Ion Count", {1, 1, 1, 1, 1, 1})
      .region("/Regions", "R", "R", {0})
      .meanSpectrum("/Regions/R", "a-much-longer-id", "A", "tic")
      .meanSpectrum("/Regions/R", "b", "B", "tic")
      .write();
  HDF5File file(fileName_, false);
  EXPECT_TRUE(LessHardLinksChange().apply(file).success);
  EXPECT_EQ(file.getString(Hdf5Path("/Regions/R/MeanSpectra/tic")), "b");
}

// One way to spoil a project before the step, and the full error text it must lead to. The name
// becomes the last part of the test's name.
struct LessHardLinksFailureCase {
  const char* name;
  const char* createGroup;  // "" for none
  const char* removeGroup;  // "" for none
  const char* text;
};

class LessHardLinksFailure : public AttributeRegionSteps,
                             public testing::WithParamInterface<LessHardLinksFailureCase> {};

TEST_P(LessHardLinksFailure, RealFilesCanStopTheStep) {
  test::LegacyProject(fileName_).version(31).write();
  HDF5File file(fileName_, false);
  // An empty string means that this case creates or removes nothing.
  if (*GetParam().createGroup != '\0') file.createGroup(Hdf5Path(GetParam().createGroup));
  if (*GetParam().removeGroup != '\0') file.remove(Hdf5Path(GetParam().removeGroup));
  EXPECT_THAT([&] { LessHardLinksChange().apply(file); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq(GetParam().text)));
}

// In the first two cases the step wants to create a group that already exists; in the third it
// wants to move a group that is gone. GoogleTest accepts just letters, digits and underscores in
// the names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(
    Migration, LessHardLinksFailure,
    testing::Values(
        LessHardLinksFailureCase{"meanSpectraExist", "/MeanSpectra", "",
                                 "HDF5File::createGroup : Cannot create group /MeanSpectra: name already exists"},
        LessHardLinksFailureCase{"storageSnapshotsExist", "/StorageSnapshots", "",
                                 "HDF5File::createGroup : Cannot create group /StorageSnapshots: name already exists"},
        LessHardLinksFailureCase{"noSnapshots", "", "/Snapshots",
                                 "HDF5File::move : Cannot move /Snapshots to /Bookmarks: name doesn't exist"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttributeRegionSteps, TheWalkReducesLinksDepthFirst) {
  test::LegacyProject(fileName_).version(31).region("/Regions", "R", "R", {0}).write();
  HDF5File file(fileName_, false);
  // The walk is called here without the step around it, so the test has to create the collection
  // the mean spectra move to.
  file.createGroup(Hdf5Path("/MeanSpectra"));
  test::addObject(file, "/Regions/R/S", "Region");
  test::addObject(file, "/Regions/R/S/m", "MeanSpectrum");
  reduceHardLinks(file, Hdf5Path("/Regions"));
  // The spectrum belongs to the innermost region: from /Regions/R/S/m it gets the id S, not R, and
  // S holds the index entry.
  EXPECT_EQ(file.getString(Hdf5Path("/MeanSpectra/m/RegionId")), "S");
  EXPECT_EQ(file.getString(Hdf5Path("/Regions/R/S/MeanSpectra/noNormalization")), "m");
}

TEST_F(AttributeRegionSteps, ANormalisationIdThatIsNoLinkNameStopsTheWalkNamingTheMeanSpectrum) {
  test::LegacyProject(fileName_).version(31).region("/Regions", "R", "R", {0}).write();
  HDF5File file(fileName_, false);
  file.createGroup(Hdf5Path("/MeanSpectra"));
  test::addObject(file, "/Regions/R/m", "MeanSpectrum");
  // The normalization id is used as the name of the index entry, and a slash would split it into
  // two path parts.
  file.setString(Hdf5Path("/Regions/R/m/NormalizationId"), "tic/rms");
  // The message already gives the path in /MeanSpectra, so the spectrum has been moved by the time
  // its index entry fails. A walk that stops here leaves the file partly converted.
  EXPECT_THAT([&] { reduceHardLinks(file, Hdf5Path("/Regions")); },
              testing::ThrowsMessage<Hdf5Exception>(
                  testing::StrEq("Mean spectrum /MeanSpectra/m: Hdf5Id: Constructed id contained  \"/\": tic/rms")));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
