/*
 * Checks the schema step that replaces object paths stored in datasets, tags and member entries by
 * the id at their end, and gives certain linked objects new names. The fixture writes a version 29
 * project; a test may first edit it through an HDF5File in an inner scope, then convert() applies
 * the step through a file object of its own, and the test opens the file again to look at the
 * result. The inner scopes matter, since they close the edited file before convert() opens it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/SeparateIdFromPathChange.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The path form of the reference to "tic". Tests write it as input and expect it back where the
// step must leave a dataset alone.
constexpr char kSeparateTicPath[] = "/SpectraGroups/InitialMeasurement/Normalizations/tic";

class SeparateIdFromPath : public testing::Test {
protected:
  // The mean spectrum, the LDA model and the component analysis refer to the same normalization,
  // so one reference can be followed through three kinds of object. The two peak lists give the
  // link tests a pair of groups, /MzRanges/first and /MzRanges/second.
  void SetUp() override {
    test::LegacyProject(fileName_)
        .version(29)
        .normalization("tic", "Total Ion Count", {1, 1, 1, 1, 1, 1})
        .tag(1, "N1")
        .region("/Regions", "A", "Region A", {0, 1}, "1")
        .meanSpectrum("/Regions/A", "ms", "Mean spectrum", "tic")
        .ldaModel("lda", "LDA", "tic")
        .componentAnalysis("pca", "PCA", "tic", "Maximum", "None")
        .snapshot("s1", "View", "/Regions/A")
        .peakList("first")
        .peakList("second")
        .write();
  }
  std::string string(HDF5File& file, const std::string& path) { return file.getString(Hdf5Path(path)); }
  // Keeps the order in which getChildElements returns the ids; the ElementsAre checks depend on
  // that order.
  std::vector<std::string> children(HDF5File& file, const std::string& path) {
    std::vector<std::string> names;
    for (const auto& id : file.getChildElements(Hdf5Path(path))) names.push_back(id.toString());
    return names;
  }
  // The file object ends with this method, so the caller can open the converted file afterwards.
  void convert() {
    HDF5File file(fileName_, false);
    EXPECT_TRUE(SeparateIdFromPathChange().apply(file).success);
  }

  // Has to stay before fileName_: members are initialised in the order of declaration, and
  // fileName_ is made from dir_.
  test::TempDir dir_;
  const std::string fileName_ = dir_.file("p.tvl");
};

TEST_F(SeparateIdFromPath, ReferencesHoldIdsInsteadOfPaths) {
  convert();
  HDF5File file(fileName_, false);
  EXPECT_EQ(string(file, "/Regions/A/ms/NormalizationId"), "tic");
  EXPECT_EQ(string(file, "/ClassificationModels/lda/NormalizationId"), "tic");
  EXPECT_EQ(file.getTag(Hdf5Path("/ClassificationModels/lda"), "Tool/Input Data/NormalizationID"), "tic");
  // A "PCA" keeps its dataset (only four types are converted), but its tag follows the tag rule.
  EXPECT_EQ(string(file, "/ComponentAnalyses/pca/NormalizationId"), kSeparateTicPath);
  EXPECT_EQ(file.getTag(Hdf5Path("/ComponentAnalyses/pca"), "Tool/Input Data/NormalizationID"), "tic");
  EXPECT_EQ(string(file, "/Snapshots/s1/Region"), "A");
  // The image is content and not a reference, so it must come through unchanged.
  EXPECT_EQ(string(file, "/Snapshots/s1/Image"), "png data");
}

TEST_F(SeparateIdFromPath, AttributeLinksAndMembersUseIds) {
  convert();
  HDF5File file(fileName_, false);
  EXPECT_EQ(file.getTag(Hdf5Path("/Regions/A"), "Attributes/attr1"), "true1");
  // Needed beside the check above, which would also pass if the step wrote the new tag and left
  // the old one behind.
  EXPECT_FALSE(file.hasTag(Hdf5Path("/Regions/A"), "PropertyRegions/attr1"));
  // The member is keyed by the hashed id "A" now (Hdf5Id::hashed, checked against Python elsewhere).
  const Hdf5Path members("/PropertyRegions/attr1/true1/Regions");
  // Exactly one child is expected, so an entry left under the former key would fail here as well.
  // The value stored below the hashed key is the plain id.
  EXPECT_THAT(children(file, members.toString()), ElementsAre(Hdf5Id("A").hashed().toString()));
  EXPECT_EQ(file.getString(members.append(Hdf5Id("A").hashed())), "A");
}

TEST_F(SeparateIdFromPath, SharedMassAxisLinksGoAndOwnSamplePositionsGetIds) {
  {
    // After these two links the object has three names: SamplePositions in "first", and
    // OtherSamplePositions and axis in "second".
    HDF5File file(fileName_, false);
    // One more object linked twice under names ending with "SamplePositions", and once otherwise.
    file.link(Hdf5Path("/MzRanges/first/SamplePositions"), Hdf5Path("/MzRanges/second/OtherSamplePositions"));
    file.link(Hdf5Path("/MzRanges/first/SamplePositions"), Hdf5Path("/MzRanges/second/axis"));
  }
  convert();
  HDF5File file(fileName_, false);
  // The spectra group and the mean spectrum have lost their links to the shared axis, while the
  // axis itself is still in its own collection.
  EXPECT_THAT(children(file, "/SpectraGroups/InitialMeasurement"), ElementsAre("Normalizations", "images", "spectra"));
  EXPECT_THAT(children(file, "/Regions/A/ms"), ElementsAre("Intensities", "NormalizationId"));
  EXPECT_TRUE(file.hasElement(Hdf5Path("/SamplePositions/GlobalMassAxis/SamplePositions")));
  const auto uuidsIn = [&](const std::string& path) {
    std::vector<std::string> uuids;
    for (const auto& name : children(file, path)) {
      // A UUID in text form has 36 characters, 32 hexadecimal digits and 4 hyphens. The fixed
      // names in these groups are shorter, so the length tells the new names apart.
      if (name.size() == 36) uuids.push_back(name);
    }
    return uuids;
  };
  EXPECT_THAT(children(file, "/MzRanges/first"), testing::Contains("Indices"));
  // Indices and one UUID make two children.
  EXPECT_EQ(children(file, "/MzRanges/first").size(), 2u);
  EXPECT_EQ(uuidsIn("/MzRanges/first").size(), 1u);
  // Its own "SamplePositions" and the link "OtherSamplePositions" got new names; "axis" stays.
  EXPECT_THAT(children(file, "/MzRanges/second"), testing::IsSupersetOf({"Indices", "axis"}));
  // Indices, axis and two UUIDs make four children.
  EXPECT_EQ(children(file, "/MzRanges/second").size(), 4u);
  EXPECT_EQ(uuidsIn("/MzRanges/second").size(), 2u);
  // Still three names for the one object: a UUID in "first", a UUID in "second", and axis. The
  // step renames links and does not copy what they lead to.
  EXPECT_EQ(file.getReferenceCount(Hdf5Path("/MzRanges/second/axis")), 3u);
}

TEST_F(SeparateIdFromPath, TagsWithPathsBecomeIdsOnlyWhereTheNameSaysSo) {
  {
    HDF5File file(fileName_, false);
    const Hdf5Path lda("/ClassificationModels/lda");
    // Five cases on one object: a path below "Tool/Input Data/" and a path under a name ending
    // with "ID" are converted. "Regions/A" lacks the leading slash, "Parent" has neither kind of
    // name, and "100-101" is no path, so these three stay.
    file.setTag(lda, "Tool/Input Data/Source", "/Regions/A");
    file.setTag(lda, "ParentID", "/Regions/A");
    file.setTag(lda, "OtherID", "Regions/A");
    file.setTag(lda, "Parent", "/Regions/A");
    file.setTag(lda, "Tool/Input Data/mz intervals", "100-101");
    // Untyped groups are walked, but their tags are left alone.
    file.createGroup(Hdf5Path("/Untyped"));
    file.setTag(Hdf5Path("/Untyped"), "ParentID", "/Regions/A");
  }
  convert();
  // Compares the complete attribute list, so a change to a tag that the test did not touch shows
  // up too.
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, "/ClassificationModels/lda"),
            "OtherID = Regions/A\n"
            "Parent = /Regions/A\n"
            "ParentID = A\n"
            "Tool/Input Data/NormalizationID = tic\n"
            "Tool/Input Data/Source = A\n"
            "Tool/Input Data/mz intervals = 100-101\n"
            "Tool/Parameters/Interval processing mode = Maximum\n"
            "Tool/Parameters/Normalization = Total Ion Count\n"
            "name = LDA\n"
            "type = LdaModel\n");
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, "/Untyped"), "ParentID = /Regions/A\n");
}

TEST_F(SeparateIdFromPath, ProjectedAnalysesGetAnIdAndTheirContentsAreConvertedToo) {
  {
    HDF5File file(fileName_, false);
    const std::string projected = "/ComponentAnalyses/pca/ComponentAnalysisToProjectTo";
    // The type here is "ComponentAnalysis", not the "PCA" of the group around it, and that decides
    // whether the NormalizationId dataset is converted.
    test::addObject(file, projected, "ComponentAnalysis");
    file.setString(Hdf5Path(projected).append("NormalizationId"), kSeparateTicPath);
    // A typed group one level further down shows that the step also reaches the contents of the
    // group it renames.
    test::addObject(file, projected + "/inner", "MzRange", "", {{"Tool/Input Data/Region", "/Regions/A"}});
  }
  convert();
  HDF5File file(fileName_, false);
  std::string moved;
  for (const auto& name : children(file, "/ComponentAnalyses/pca")) {
    // The new name is not known beforehand, so it is recognised by the length of a UUID.
    if (name.size() == 36) moved = name;
  }
  // Stops here if no renamed group was found, since the paths below are built from its name.
  ASSERT_FALSE(moved.empty());
  EXPECT_FALSE(file.hasElement(Hdf5Path("/ComponentAnalyses/pca/ComponentAnalysisToProjectTo")));
  const Hdf5Path projected = Hdf5Path("/ComponentAnalyses/pca").append(moved);
  // Converted to the id, whereas the same dataset directly in the "PCA" keeps its path.
  EXPECT_EQ(file.getString(projected.append("NormalizationId")), "tic");
  EXPECT_EQ(file.getTag(projected.append("inner"), "Tool/Input Data/Region"), "A");
}

TEST_F(SeparateIdFromPath, EntriesWithoutPathsStay) {
  {
    HDF5File file(fileName_, false);
    // The value is an id already and not a path, so both the value and the key "kept" must
    // survive.
    file.setString(Hdf5Path("/PropertyRegions/attr1/true1/Regions/kept"), "B");
    // Puts a plain id in place of the path that the fixture wrote, as if this reference had been
    // converted before.
    file.remove(Hdf5Path("/Regions/A/ms/NormalizationId"));
    file.setString(Hdf5Path("/Regions/A/ms/NormalizationId"), "tic");
  }
  convert();
  HDF5File file(fileName_, false);
  EXPECT_EQ(file.getString(Hdf5Path("/PropertyRegions/attr1/true1/Regions/kept")), "B");
  EXPECT_EQ(file.getString(Hdf5Path("/Regions/A/ms/NormalizationId")), "tic");
}

TEST_F(SeparateIdFromPath, AMemberPathEndingWithASlashStopsTheStep) {
  HDF5File file(fileName_, false);
  // "/Regions/A" would give the id "A", but nothing follows the last slash of "/Regions/". The
  // step has to throw here and name the member and its path.
  file.setString(Hdf5Path("/PropertyRegions/attr1/true1/Regions/broken"), "/Regions/");
  // Applies the step to the file that is open here, because convert() would open it a second time.
  EXPECT_THAT([&] { SeparateIdFromPathChange().apply(file); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq(
                  "The member /PropertyRegions/attr1/true1/Regions/broken names the region path \"/Regions/\", which "
                  "has no region id")));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
