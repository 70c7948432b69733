/*
 * Checks attributes and their values as regions of a stored project: which region carries which
 * value, how flags, links and outlines reach the HDF5 file, and what a rename, a change of type or
 * a removal does to the values. Most tests build a small project in a temporary directory or take
 * the tree of the fixture, edit it through the storage or the region handles, and compare what the
 * handles then report. Several close the project and open it again, so that what is compared comes
 * from the file and not from memory. The outline and bulk tests build two projects alike, drive
 * one edit by edit and the other in bulk, and expect equal results; since ids differ between the
 * two, they compare names and geometry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/regiongraph/RegionGraph.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Id.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/RegionTreeFixture.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms {
namespace {

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;
using testing::UnorderedElementsAre;
using test::idsOf;

// The tests below rest on this tree: a11 lies under a1, a1 under a, while b and c are in other
// branches. In "organ", which is inheritable, a carries "kidney" and b carries "liver"; in
// "stage", which is not, a carries "two"; c carries no value. Changing the fixture's tree shifts
// nearly every expectation here.
class AttributeRegions : public test::RegionTreeFixture {
protected:
  // The lookup is by id, not by name: the attribute with the id "organ" is called "Organ".
  std::shared_ptr<AttributeRegion> organ() const { return get<AttributeRegion>("organ"); }
  std::shared_ptr<AttributeRegion> stage() const { return get<AttributeRegion>("stage"); }
  std::shared_ptr<AttributeValueRegion> kidney() const { return get<AttributeValueRegion>("kidney"); }
  std::shared_ptr<AttributeValueRegion> liver() const { return get<AttributeValueRegion>("liver"); }
};

// A value's link is named by the hashed id of its region: the link of a region of the project is
// known by its name, any other link is read.
TEST(AttributeValueLinks, AreKnownByTheirNamesOrRead) {
  test::TempDir dir;
  const std::string fileName = test::TestProject(dir.file("p.tvl"))
                                   .region("/Regions", "a", "A", {0})
                                   .region("/Regions", "b", "B", {1})
                                   .attribute("organ", "Organ", 0)
                                   .attributeValue("organ", "kidney", "Kidney", {"a"})
                                   .write();
  {
    // The file is edited directly, before a project is opened on it, and the block closes this
    // handle before openProject opens the same file.
    storage::hdf5::HDF5File file(fileName, false);
    const storage::hdf5::Hdf5Path links("/AttributeRegions/organ/kidney/Regions");
    // The name of this link is not the hash of "b", so the region can be found only by reading the
    // link's content.
    file.setString(links.append(storage::hdf5::Hdf5Id("legacy name")), "b");
    // This link is named as the rule asks, but no region has the id "gone". It has to come back as
    // an empty entry, not vanish or fail the opening.
    file.setString(links.append(storage::hdf5::Hdf5Id("gone").hashed()), "gone");
  }
  const auto project = test::openProject(fileName);
  const auto kidney = std::dynamic_pointer_cast<AttributeValueRegion>(project.storage->getObject("kidney"));
  ASSERT_TRUE(kidney);
  std::vector<std::string> ids;
  // An entry of getRegions may be null, so it is tested before its id is asked for.
  for (const auto& region : kidney->getRegions()) ids.push_back(region ? region->getId() : "no region");
  EXPECT_THAT(ids, UnorderedElementsAre("a", "b", "no region"));
  // Adding a region after the links were listed must extend the list and leave the three earlier
  // entries alone, the empty one included.
  const auto added = project.storage->getRootRegion()->createSubRegion("added", SpotList({1}));
  ASSERT_TRUE(kidney->addRegion(added));
  ids.clear();
  for (const auto& region : kidney->getRegions()) ids.push_back(region ? region->getId() : "no region");
  EXPECT_THAT(ids, UnorderedElementsAre("a", "b", "no region", added->getId()));
}

// In a project opened without values, the first value's links are listed only after regions came
// and went: the loaded, the added and the removed regions are found as in a project opened with them.
TEST(AttributeValueLinks, ListedFirstAfterRegionsChangedAreKnownAsAtOpening) {
  test::TempDir dir;
  const std::string fileName = test::TestProject(dir.file("p.tvl"))
                                   .region("/Regions", "a", "A", {0})
                                   .region("/Regions", "b", "B", {1})
                                   .region("/Regions/a", "a1", "A1", {0})
                                   .write();
  // Grows along with the edits, so one list serves both checks in the first opening and the one
  // after reopening. Region "a" is in the project but never linked, so it must not show up.
  std::vector<std::string> expected{"a1", "b"};
  std::string valueId;
  {
    const auto project = test::openProject(fileName);
    auto& storage = *project.storage;
    const auto root = storage.getRootRegion();
    const auto added = root->createSubRegion("added", SpotList({1}));
    const auto dropped = root->createSubRegion("dropped", SpotList({0}));
    // Neither the attribute nor the value existed when the project was opened, so no links of
    // theirs could be read at that time.
    const auto value = storage.addAttributeValueRegion(*storage.addAttributeRegion(ObjectName("Organ"), 0),
                                                       ObjectName("Kidney"));
    for (const char* id : {"a1", "b"}) {
      storage.addValueRegion(*value, *std::dynamic_pointer_cast<Region>(storage.getObject(id)));
    }
    // Up to here nothing has asked for the value's regions. The first listing comes only after the
    // removal below, and must find loaded regions, an added one and a removed one together.
    storage.addValueRegion(*value, *added);
    storage.addValueRegion(*value, *dropped);
    // A removed region's link stays, as an empty entry.
    storage.removeObject(*dropped);
    expected.push_back(added->getId());
    // idsOf writes "(gone)" for an entry without a region, which is what the link of the removed
    // region turns into.
    expected.push_back("(gone)");
    EXPECT_THAT(idsOf(value->getRegions()), testing::UnorderedElementsAreArray(expected));
    // A link added once the list exists takes another path than those before it, so the list is
    // checked a second time.
    const auto later = root->createSubRegion("later", SpotList({0}));
    storage.addValueRegion(*value, *later);
    expected.push_back(later->getId());
    EXPECT_THAT(idsOf(value->getRegions()), testing::UnorderedElementsAreArray(expected));
    // The id is given by the storage on creation, so it has to be kept to find the value after the
    // project is closed.
    valueId = value->getId();
    storage.flush();
  }
  // A fresh opening reads the same links back from the file.
  const auto reopened = test::openProject(fileName);
  const auto stored = std::dynamic_pointer_cast<AttributeValueRegion>(reopened.storage->getObject(valueId));
  ASSERT_TRUE(stored);
  EXPECT_THAT(idsOf(stored->getRegions()), testing::UnorderedElementsAreArray(expected));
}

TEST_F(AttributeRegions, StartWithTheDefaultFlagsAndStoreEveryChange) {
  const auto attribute = storage_->addAttributeRegion(ObjectName("Fresh"), 0);
  // The flags expected here add up to 2 + 4 + 8 + 32 + 64 + 128 + 256 = 494; 16 and 512 are off.
  for (const std::int32_t flag : {2, 4, 8, 32, 64, 128, 256}) EXPECT_TRUE(attribute->hasFlag(flag)) << flag;
  for (const std::int32_t flag : {16, 512}) EXPECT_FALSE(attribute->hasFlag(flag)) << flag;
  // A new attribute has its defaults without a stored word. The word is written with the first
  // change, as the next lines show.
  EXPECT_FALSE(attribute->hasMetaValue("Flags"));
  attribute->setFlag(REGION_VISIBLE);
  const auto path = storage::hdf5::Hdf5Path("/AttributeRegions").append(storage::hdf5::Hdf5Id(attribute->getId()));
  // 494 and the 16 of REGION_VISIBLE make 510. The tag is read from the file without a flush, so
  // setFlag has to write at once.
  EXPECT_EQ(project_.file->getTag(path, "Flags"), "510");
  attribute->clearFlag(INHERITABLE | REGIONABLE);
  // INHERITABLE and REGIONABLE together are 128 + 256 = 384, and 510 - 384 = 126.
  EXPECT_EQ(project_.file->getTag(path, "Flags"), "126");
  EXPECT_EQ(AttributeRegion(storage_, attribute->getId()).getFlags(), 126) << "a new handle reads the stored word";
  // 366 is the default 494 without 128, the flag that lets regions below inherit a value.
  EXPECT_EQ(stage()->getFlags(), 366);
}

TEST_F(AttributeRegions, InheritValuesOnlyOfInheritableAttributes) {
  const auto a11 = get("a11");
  // a11 has no value of its own; with the second argument true the search goes up past a1 to a and
  // finds "kidney".
  EXPECT_EQ(organ()->getValueOfRegion(*a11, true)->getId(), "kidney");
  EXPECT_FALSE(organ()->getValueOfRegion(*a11, false));
  // "two" sits on a, the parent of a1, but "stage" is not inheritable, so asking for inherited
  // values makes no difference.
  EXPECT_FALSE(stage()->getValueOfRegion(*get("a1"), true));
  EXPECT_EQ(stage()->getValueOfRegion(*get("a"), true)->getId(), "two");

  std::vector<std::string> inherited;
  for (const auto& attribute : AttributeRegion::getAttributesOfRegion(*a11, true)) inherited.push_back(attribute->getId());
  // "stage" is on a as well, yet it is missing here because only inheritable attributes reach down
  // to a11.
  EXPECT_THAT(inherited, ElementsAre("organ"));
  EXPECT_TRUE(AttributeRegion::getAttributesOfRegion(*a11, false).empty());
  std::vector<std::string> own;
  for (const auto& attribute : AttributeRegion::getAttributesOfRegion(*get("a"), false)) own.push_back(attribute->getId());
  EXPECT_THAT(own, UnorderedElementsAre("organ", "stage"));
}

TEST_F(AttributeRegions, KeepAnInheritableValueOnOneLevelOfABranch) {
  // The log shows that a refused addition is silent: listeners must not be told of a change that
  // did not happen.
  test::SignalLog signals(*storage_);
  EXPECT_FALSE(kidney()->addRegion(get("a1"))) << "its parent carries the value";
  EXPECT_FALSE(liver()->addRegion(get("a11"))) << "its grandparent carries another value";
  // The rule holds in both directions. The root lies above a, which has "kidney", so giving it the
  // same value would put it on two levels of one branch.
  EXPECT_FALSE(kidney()->addRegion(storage_->getRootRegion())) << "a region below carries it";
  EXPECT_TRUE(signals.entries().empty());
  EXPECT_TRUE(kidney()->addRegion(get("c")));
  // canAddRegion only asks. A value on the region itself is no obstacle, since it would be
  // replaced; only values above or below it are.
  EXPECT_TRUE(kidney()->canAddRegion(*get("b"))) << "b's own value would be replaced";

  const auto stageValue = get<AttributeValueRegion>("two");
  EXPECT_TRUE(stageValue->addRegion(get("a1"))) << "not inheritable: any level";
  EXPECT_THAT(idsOf(stageValue->getRegions()), UnorderedElementsAre("a", "a1"));
}

TEST_F(AttributeRegions, GiveARegionOneValueOfEachAttribute) {
  const auto a = get("a");
  test::SignalLog signals(*storage_);
  EXPECT_TRUE(kidney()->addRegion(a));
  EXPECT_TRUE(signals.entries().empty()) << "carrying the value already changes nothing";

  // Giving a the value "liver" takes it off "kidney". The meta value on the region, the link lists
  // of both values and the edges of the graph must change together, and each is checked on its own
  // below.
  EXPECT_TRUE(liver()->addRegion(a));
  EXPECT_EQ(a->getMetaValue("Attributes/organ"), "liver");
  EXPECT_TRUE(kidney()->getRegions().empty());
  EXPECT_THAT(idsOf(liver()->getRegions()), UnorderedElementsAre("a", "b"));
  const auto graph = storage_->getRegionGraph();
  const auto valueEdges = graph->getChildNodes(graph->getNode("a"), regiongraph::EdgeType::HAS_VALUE);
  EXPECT_EQ(valueEdges.size(), 2u) << "liver and the stage value";
  // a and b are now both under "liver" and together cover spots 0 to 3; the attribute's spots are
  // the union over its values.
  EXPECT_EQ(organ()->getSpots(), SpotList({0, 1, 2, 3}));
  // Shared as well, the union of the values' regions and not a list the storage reads.
  EXPECT_EQ(*organ()->getSharedSpots(), SpotList({0, 1, 2, 3}));
  EXPECT_EQ(*liver()->getSharedSpots(), liver()->getSpots());

  // Removing a region from a value it does not carry must do nothing. If the region's meta value
  // were cleared without comparing, b would lose "liver" here.
  kidney()->removeRegion(get("b"));  // b carries liver, not kidney
  EXPECT_EQ(get("b")->getMetaValue("Attributes/organ"), "liver");
  liver()->removeRegion(get("b"));
  EXPECT_FALSE(get("b")->hasMetaValue("Attributes/organ"));
  EXPECT_THAT(idsOf(liver()->getRegions()), ElementsAre("a"));
}

TEST_F(AttributeRegions, MoveRegionsBetweenValuesInBulk) {
  const auto tumour = organ()->getOrCreateValue(createAttributeValue(AttributeRegionValueType::STRING, "Tumour"));
  EXPECT_EQ(tumour->getColor().size(), 7u);
  EXPECT_EQ(tumour->getColor().front(), '#');
  // The second call finds the value by its content, so equal texts never lead to two values within
  // the attribute.
  EXPECT_EQ(organ()->getOrCreateValue(createAttributeValue(AttributeRegionValueType::STRING, "Tumour"))->getId(),
            tumour->getId());
  // The three regions start from different states: a carries "kidney", b carries "liver" and c
  // nothing. The bulk call has to empty both former values.
  tumour->addRegions({get("a"), get("b"), get("c")});
  EXPECT_THAT(idsOf(tumour->getRegions()), UnorderedElementsAre("a", "b", "c"));
  EXPECT_TRUE(kidney()->getRegions().empty());
  EXPECT_TRUE(liver()->getRegions().empty());
  for (const char* id : {"a", "b", "c"}) EXPECT_EQ(get(id)->getMetaValue("Attributes/organ"), tumour->getId()) << id;
}

TEST(AttributeRegionOutlines, FollowTheRegionsThatCarryAValue) {
  test::TempDir dir;
  // On a raster 3 wide, spots 0 and 2 lie in the same row with spot 1 between them, so the cells
  // of the two regions share neither an edge nor a corner.
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(3, 2).write());
  const auto storage = project.storage;
  const auto root = storage->getRootRegion();
  const auto left = storage->addRegion(*root, ObjectName("left"), {0});
  const auto right = storage->addRegion(*root, ObjectName("right"), {2});
  const auto attribute = storage->addAttributeRegion(ObjectName("Organ"), 0);
  const auto value = attribute->getOrCreateValue(createAttributeValue(AttributeRegionValueType::STRING, "Kidney"));
  // Asking for the area stores it as a meta value, even while the value has no regions. Its later
  // absence shows that the stored figure was dropped.
  value->getArea();
  ASSERT_TRUE(value->hasMetaValue("Area"));

  value->addRegion(left);
  // With a single region there is nothing to unite, so the value and the attribute show exactly
  // the paths of that region.
  EXPECT_EQ(value->getPolygons().getPaths(), left->getPolygons().getPaths());
  EXPECT_EQ(attribute->getPolygons().getPaths(), left->getPolygons().getPaths());
  EXPECT_FALSE(value->hasMetaValue("Area")) << "derived data goes with a change of members";
  EXPECT_FALSE(value->getMetaValue("Date").empty());
  value->addRegion(right);
  EXPECT_EQ(value->getPolygons().size(), 2u) << "the two cells do not touch";
  // Computed anew after the drop: two cells of 2500 each.
  EXPECT_DOUBLE_EQ(value->getArea(), 5000.0);
  // An outline can be grown by uniting, but taking a region away needs it rebuilt from what
  // remains; both the value and the attribute must shrink to the right cell.
  value->removeRegion(left);
  EXPECT_EQ(value->getPolygons().getPaths(), right->getPolygons().getPaths());
  EXPECT_EQ(attribute->getPolygons().getPaths(), right->getPolygons().getPaths());
}

// 16 regions of two neighbouring spots each on an 8 × 4 raster, so that neighbours' outlines
// merge; "Organ" gives regions 0–7 the value "A" and 8–15 "B".
struct AttributeOutlineProject {
  explicit AttributeOutlineProject(const std::string& file) : fileName(file) {
    project = test::openProject(test::TestProject(fileName).spots(8, 4).write());
    const auto root = project.storage->getRootRegion();
    // Four regions fill a row of eight spots: r0 has spots 0 and 1, r3 has 6 and 7, and r4 starts
    // the next row with 8 and 9.
    for (std::uint64_t r = 0; r < 16; ++r) {
      regions.push_back(project.storage->addRegion(*root, ObjectName("r" + std::to_string(r)), {2 * r, 2 * r + 1}));
    }
    attribute = project.storage->addAttributeRegion(ObjectName("Organ"), 0);
    // No value is made beforehand: setValueOfRegion creates "A" and "B" when their text is first
    // given.
    for (std::size_t r = 0; r < regions.size(); ++r) attribute->setValueOfRegion(regions[r], text(r < 8 ? "A" : "B"));
  }
  static AttributeValuePtr text(const std::string& value) {
    return createAttributeValue(AttributeRegionValueType::STRING, value);
  }
  // Finds a region by name, or gives null. It is needed after reopen, which leaves the list of
  // regions empty.
  RegionPtr region(const std::string& name) const {
    for (const auto& region : project.storage->getRegions()) {
      if (region->getName().toString() == name) return region;
    }
    return nullptr;
  }
  std::shared_ptr<AttributeValueRegion> value(const std::string& name) const {
    for (const auto& value : attribute->getValues()) {
      if (value->getName().toString() == name) return value;
    }
    return nullptr;
  }
  // Moves, removals of a region from its value, of a value and of a region; after each step the
  // check runs. The last step recomputes the attribute from its values when applied one by one.
  void edit(const std::function<void()>& check) {
    // Of the 16 regions, "C" ends with r0 to r3 and r9, and "A" with r4, r6, r7 and r12 to r15.
    // r8, r10 and r11 end without a value, and r5 is removed. The steps index the list of regions,
    // so they cannot run after reopen.
    for (std::size_t r = 0; r < 4; ++r) attribute->setValueOfRegion(regions[r], text("C"));
    check();
    value("B")->removeRegion(regions[8]);
    check();
    for (std::size_t r = 12; r < 16; ++r) attribute->setValueOfRegion(regions[r], text("A"));
    attribute->setValueOfRegion(regions[9], text("C"));
    check();
    // Only r10 and r11 still carry "B" at this point, so removing it leaves them without a value
    // of the attribute.
    attribute->removeValue(*value("B"));
    check();
    project.storage->removeObject(*regions[5]);
    check();
  }
  void reopen() {
    // The handles into the old storage are dropped first, then the old project, and only then is
    // the file opened again, so that nothing read afterwards comes from the earlier opening.
    attribute.reset();
    regions.clear();
    project = test::OpenedProject();
    project = test::openProject(fileName);
    attribute = AttributeRegion::findByName(project.storage, "Organ");
  }

  std::string fileName;
  test::OpenedProject project;
  std::vector<RegionPtr> regions;
  AttributeRegionPtr attribute;
};

// Compares areas, not paths: the exclusive-or of two outlines is empty when they cover the same,
// even if their paths start at other corners or come in another order.
bool attributeOutlinesCoverTheSame(const PolygonSet& a, const PolygonSet& b) {
  return clipPaths(a.getPaths(), b.getPaths(), ClipperLib::ctXor).empty();
}

// A bulk change leaves the outlines of the attribute alone until its outermost close, which
// unites each touched value and attribute once; the result is what the edits one by one give.
TEST(AttributeRegionOutlines, WaitForTheCloseOfABulkChange) {
  test::TempDir dir;
  AttributeOutlineProject oneByOne(dir.file("one.tvl"));
  // The check does nothing here, because outside a bulk change the outlines are meant to move with
  // each step.
  oneByOne.edit([] {});
  ASSERT_FALSE(oneByOne.attribute->getPolygons().empty());

  AttributeOutlineProject bulk(dir.file("bulk.tvl"));
  const auto before = bulk.attribute->getPolygons().getPaths();
  // Opened twice on purpose. Bulk changes nest, and only the close that matches the first opening
  // may compute the outlines.
  bulk.project.storage->setBulkChange(true);
  bulk.project.storage->setBulkChange(true);
  bulk.edit([&] { EXPECT_EQ(bulk.attribute->getPolygons().getPaths(), before) << "recomputed within the change"; });
  bulk.project.storage->setBulkChange(false);
  EXPECT_EQ(bulk.attribute->getPolygons().getPaths(), before) << "an inner close leaves the outlines";
  bulk.project.storage->setBulkChange(false);
  EXPECT_FALSE(bulk.project.storage->isInBulkChange());

  // The paths can be compared exactly, since in both projects the attribute's outline was last
  // computed from its values. The values themselves are compared by area further down, as growing
  // an outline step by step may order its paths differently.
  EXPECT_EQ(bulk.attribute->getPolygons().getPaths(), oneByOne.attribute->getPolygons().getPaths());
  EXPECT_EQ(bulk.attribute->getPolygons().getPaths(),
            unitePolygonsOfRegions(bulk.attribute->getChildren()).getPaths());
  // "A" and "C" remain; "B" was removed during the edits.
  ASSERT_EQ(bulk.attribute->getValues().size(), 2u);
  std::map<std::string, ClipperLib::Paths> values;
  for (const char* name : {"A", "C"}) {
    const auto value = bulk.value(name);
    ASSERT_TRUE(value) << name;
    EXPECT_EQ(value->getPolygons().getPaths(), unitePolygonsOfRegions(value->getChildren()).getPaths()) << name;
    EXPECT_TRUE(attributeOutlinesCoverTheSame(value->getPolygons(), oneByOne.value(name)->getPolygons())) << name;
    // Kept for the comparison after reopening, when these handles no longer exist.
    values[name] = value->getPolygons().getPaths();
  }
  // Regions 0–3 and 9 carry "C": two outlines, as 9 does not touch 3.
  EXPECT_EQ(values["C"].size(), 2u);

  // The outlines read after reopening have to be the very paths seen before, so the close of the
  // bulk change must have written them.
  const auto stored = bulk.attribute->getPolygons().getPaths();
  bulk.reopen();
  ASSERT_TRUE(bulk.attribute);
  EXPECT_EQ(bulk.attribute->getPolygons().getPaths(), stored);
  for (const auto& value : values) EXPECT_EQ(bulk.value(value.first)->getPolygons().getPaths(), value.second);

  // Outside a bulk change an edit changes the outline at once.
  bulk.attribute->setValueOfRegion(bulk.region("r8"), AttributeOutlineProject::text("D"));
  // r8 lost its value during the edits, so giving it "D" adds its two cells and the outline must
  // differ from the stored one.
  EXPECT_TRUE(attributeOutlinesCoverTheSame(
      bulk.attribute->getPolygons(), unitePolygonsOfRegions(bulk.attribute->getChildren())));
  EXPECT_NE(bulk.attribute->getPolygons().getPaths(), stored);
}

// The values' outlines without the removed one, not the outline from before.
TEST(AttributeRegionOutlines, LeaveARemovedValueOut) {
  test::TempDir dir;
  AttributeOutlineProject project(dir.file("p.tvl"));
  const auto a = project.value("A");
  ASSERT_TRUE(a);
  // Regions 0–7 fill rows 0 and 1 (spots 0–15), 8–15 rows 2 and 3.
  EXPECT_EQ(project.attribute->getPolygons().size(), 1u);
  project.attribute->removeValue(*project.value("B"));
  // With "B" gone, "A" is the only value left and the attribute's outline must equal it path by
  // path.
  EXPECT_EQ(project.attribute->getPolygons().getPaths(), a->getPolygons().getPaths());
  EXPECT_EQ(project.attribute->getPolygons().getPaths(), unitePolygonsOfRegions({a}).getPaths());
}

// One setting under which the bulk form and the single form are compared. The name becomes part of
// the test's name, so it may hold only letters, digits and underscores.
struct ValuesOfRegionsCase {
  const char* name;
  bool inheritable;
  bool inBulkChange;
};

class ValuesOfRegions : public testing::TestWithParam<ValuesOfRegionsCase> {};

// Everything a region's value shows, for comparing two projects built alike (their ids, and so
// the stored orders, differ): per value its name, colour, regions, "Area" kept or not, and
// outline; then the attribute's outline and each region's own value.
std::vector<std::string> valuesOfRegionsState(const AttributeOutlineProject& project) {
  std::vector<std::string> state;
  for (const auto& value : project.attribute->getValues()) {
    std::vector<std::string> names;
    // A link whose region was removed gives a null entry, which is written as a word so that it
    // still counts in the comparison.
    for (const auto& region : value->getRegions()) names.push_back(region ? region->getName().toString() : "gone");
    std::sort(names.begin(), names.end());
    std::string regions;
    for (const auto& name : names) regions += name + ",";
    state.push_back(value->getName().toString() + " " + value->getColor() + " [" + regions + "] area:" +
                    (value->hasMetaValue("Area") ? "kept" : "dropped") + " " +
                    boost::lexical_cast<std::string>(value->getPolygons().getPaths().size()) + " " +
                    test::dumpPolygonSet(value->getPolygons()));
  }
  state.push_back("attribute " + test::dumpPolygonSet(project.attribute->getPolygons()));
  for (const auto& region : project.project.storage->getRegions()) {
    const auto value = project.attribute->getValueOfRegion(*region, false);
    state.push_back(region->getName().toString() + "=" + (value ? value->getName().toString() : "(none)"));
  }
  // Sorted as text because the storage's order follows ids, which differ between the two projects.
  std::sort(state.begin(), state.end());
  return state;
}

// The outline project with "B" taken off r12–r15, a sub-region "r1.sub" below r1 (index 16),
// regions n16–n19 without a value (indices 17–20) and a value "C" of no region; every value's
// area known.
std::unique_ptr<AttributeOutlineProject> valuesOfRegionsProject(const std::string& file, bool inheritable) {
  auto project = std::make_unique<AttributeOutlineProject>(file);
  // The order of the steps below fixes the indices the tests use: 0 to 15 are r0 to r15, 16 is
  // r1.sub, and 17 to 20 are n16 to n19.
  const auto root = project->project.storage->getRootRegion();
  // A sub-region below r1, so that an inheritable value of r1 decides it.
  project->regions.push_back(project->regions[1]->createSubRegion("r1.sub", SpotList({2})));
  // New attributes are inheritable.
  if (!inheritable) project->attribute->clearFlag(INHERITABLE);
  // r12–r15 leave "B", so that giving them values grows the attribute's outline.
  for (std::size_t r = 12; r < 16; ++r) project->value("B")->removeRegion(project->regions[r]);
  // Regions without a value, for the bulk road.
  for (std::uint64_t r = 16; r < 20; ++r) {
    // r % 8 + 16 gives spots 16 to 19, which r8 and r9 cover as well; the regions overlap, so
    // spots alone do not tell them apart.
    project->regions.push_back(
        project->project.storage->addRegion(*root, ObjectName("n" + std::to_string(r)), {r % 8 + 16}));
  }
  // "C" exists with its area known; only regions without a value join it below.
  project->attribute->getOrCreateValue(AttributeOutlineProject::text("C"));
  // Asking for the area stores it with each value. The state then shows "area:kept" for a value no
  // edit touched and "area:dropped" for one whose regions changed.
  for (const auto& value : project->attribute->getValues()) value->getArea();
  return project;
}

// The bulk form gives what setValueOfRegion one region after the other gives: every region once
// on its value, regions moved off a former value, the outlines grown in the same order, the
// derived data of the values dropped; also where the attribute's rules depend on the values
// given so far (inheritable) and where a bulk change defers the outlines.
TEST_P(ValuesOfRegions, GiveWhatOneRegionAtATimeGives) {
  test::TempDir dir;
  const auto one = valuesOfRegionsProject(dir.file("one.tvl"), GetParam().inheritable);
  const auto bulk = valuesOfRegionsProject(dir.file("bulk.tvl"), GetParam().inheritable);
  // The comparison after the run means something only if both projects start out equal.
  ASSERT_EQ(valuesOfRegionsState(*one), valuesOfRegionsState(*bulk));
  // r3 keeps "A", r9 leaves "B" for "A", n16 twice, "C" between others; index 16 is
  // r1.sub, which an inheritable "A" on r1 refuses.
  const std::vector<std::pair<std::size_t, std::string>> wanted = {
      {16, "C"}, {17, "A"}, {13, "C"}, {3, "A"}, {18, "C"}, {9, "A"}, {12, "B"}, {17, "A"},
      {1, "B"},  {19, "B"}, {15, "A"}, {16, "C"}, {14, "C"}};
  // Both projects get the same pairs in the same order; the flag only chooses one call with the
  // whole list or one call per pair. The bulk change, if wanted, encloses either form, so the
  // outlines are settled by its close.
  const auto run = [&](AttributeOutlineProject& project, bool together) {
    if (GetParam().inBulkChange) project.project.storage->setBulkChange(true);
    std::vector<std::pair<RegionPtr, AttributeValuePtr>> values;
    for (const auto& [index, text] : wanted) values.emplace_back(project.regions[index], AttributeOutlineProject::text(text));
    if (together) {
      project.attribute->setValuesOfRegions(values);
    } else {
      for (const auto& [region, value] : values) project.attribute->setValueOfRegion(region, value);
    }
    if (GetParam().inBulkChange) project.project.storage->setBulkChange(false);
  };
  // Where the attribute is not inheritable, this leaves "A" with r0, r2 to r7, r9, r15 and n16,
  // "B" with r1, r8, r10 to r12 and n18, and "C" with r1.sub, r13, r14 and n17. Where it is,
  // r1.sub is refused both times, first for the "A" on r1 and then for the "B" that replaced it.
  run(*one, false);
  run(*bulk, true);
  const auto expected = valuesOfRegionsState(*one);
  EXPECT_EQ(valuesOfRegionsState(*bulk), expected);
  // Each region carries one value and sits once among that value's regions.
  for (const auto& region : bulk->project.storage->getRegions()) {
    // Counts the region over the lists of all values, so both a double entry, which n16 being
    // given twice could cause, and a link left on a former value would raise it above 1.
    int links = 0;
    for (const auto& value : bulk->attribute->getValues()) {
      for (const auto& linked : value->getRegions()) links += linked && linked->getId() == region->getId() ? 1 : 0;
    }
    const bool carries = static_cast<bool>(bulk->attribute->getValueOfRegion(*region, false));
    EXPECT_EQ(links, carries ? 1 : 0) << region->getName().toString();
  }
  // What was written is in the file: a second opening reads the same.
  bulk->reopen();
  // The state is built from the storage and the attribute alone, so it can be taken again although
  // reopen has emptied the list of regions.
  EXPECT_EQ(valuesOfRegionsState(*bulk), expected);
}

INSTANTIATE_TEST_SUITE_P(AttributeRegions, ValuesOfRegions,
                         testing::Values(ValuesOfRegionsCase{"plain", false, false},
                                         ValuesOfRegionsCase{"inheritable", true, false},
                                         ValuesOfRegionsCase{"inABulkChange", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A region missing half way stops both roads at the same place: the regions before it keep their
// values and the outlines include them.
TEST(ValuesOfRegionsFailure, KeepsWhatWasGivenBeforeWithItsOutlines) {
  test::TempDir dir;
  const auto one = valuesOfRegionsProject(dir.file("one.tvl"), false);
  const auto bulk = valuesOfRegionsProject(dir.file("bulk.tvl"), false);
  // n16 gets "C" and r13 gets "A"; the missing region comes third, so n17 in the last pair must
  // never be reached.
  const auto values = [](AttributeOutlineProject& project) {
    return std::vector<std::pair<RegionPtr, AttributeValuePtr>>{
        {project.regions[17], AttributeOutlineProject::text("C")},
        {project.regions[13], AttributeOutlineProject::text("A")},
        {nullptr, AttributeOutlineProject::text("A")},
        {project.regions[18], AttributeOutlineProject::text("C")}};
  };
  EXPECT_ANY_THROW(for (const auto& [region, value] : values(*one)) one->attribute->setValueOfRegion(region, value));
  // The whole list is handed over in one call, yet the two pairs before the missing region must
  // hold afterwards and their outlines must be up to date, as if they had been given singly.
  EXPECT_ANY_THROW(bulk->attribute->setValuesOfRegions(values(*bulk)));
  EXPECT_EQ(valuesOfRegionsState(*bulk), valuesOfRegionsState(*one));
  const auto n16 = bulk->region("n16");
  ASSERT_TRUE(n16);
  EXPECT_TRUE(bulk->attribute->getValueOfRegion(*n16, false));
  EXPECT_FALSE(bulk->attribute->getValueOfRegion(*bulk->region("n17"), false));
}

// A conversion to test: the values an attribute starts with and what is left of them. The starting
// type is the plain number written to the file, such as 1 for a number, because the fixture writes
// the file before there is an attribute object.
struct TypeChangeCase {
  const char* name;
  std::int32_t fromType;
  std::vector<std::string> values;  // value v<i> named values[i], carried by region r<i>
  AttributeRegionValueType toType;
  std::vector<std::string> expected;  // "name:region,region" per remaining value, in order
};

class AttributeTypeChanges : public testing::TestWithParam<TypeChangeCase> {};

TEST_P(AttributeTypeChanges, ConvertRemoveAndMergeValues) {
  // Three outcomes are covered. A value that converts is renamed, one without a counterpart in the
  // new type is removed, and values that become equal merge into the first: "1" and "2.5" both
  // turn to "true", so that value ends with r0 and r1.
  const auto& param = GetParam();
  test::TempDir dir;
  test::TestProject fixture(dir.file("p.tvl"));
  fixture.spots(3, 2).attribute("attribute", "Attribute", param.fromType);
  for (std::size_t index = 0; index < param.values.size(); ++index) {
    const std::string suffix = std::to_string(index);
    fixture.region("/Regions", "r" + suffix, "R" + suffix, {index});
    fixture.attributeValue("attribute", "v" + suffix, param.values[index], {"r" + suffix});
  }
  auto project = test::openProject(fixture.write());
  const auto attribute = std::dynamic_pointer_cast<AttributeRegion>(project.storage->getObject("attribute"));
  attribute->setValueType(param.toType);

  std::vector<std::string> remaining;
  for (const auto& value : attribute->getValues()) {
    std::vector<std::string> regions;
    for (const auto& region : value->getRegions()) regions.push_back(region->getId());
    std::sort(regions.begin(), regions.end());
    std::string text = value->getName().toString() + ":";
    // The comma is left out right after the colon: "true:" becomes "true:r0" and then
    // "true:r0,r1".
    for (const auto& region : regions) text += (text.back() == ':' ? "" : ",") + region;
    remaining.push_back(text);
  }
  EXPECT_EQ(remaining, param.expected);
  EXPECT_EQ(attribute->getValueType(), param.toType);
  // Read from the file itself, not through the attribute, to show that the new type was written.
  // It starts at -1 so that a read that fills in nothing is not taken for type 0.
  std::int32_t stored = -1;
  project.file->readValue(storage::hdf5::Hdf5Path("/AttributeRegions/attribute/ValueType"), stored);
  EXPECT_EQ(stored, static_cast<std::int32_t>(param.toType));
}

INSTANTIATE_TEST_SUITE_P(
    AttributeRegion, AttributeTypeChanges,
    testing::Values(TypeChangeCase{"numbersToTruth", 1, {"1", "2.5", "0"}, AttributeRegionValueType::BOOL,
                                   {"true:r0,r1", "false:r2"}},
                    TypeChangeCase{"datesToNumbers", 3, {"2017-03-15 10:22:33", "2018-01-01 00:00:00"},
                                   AttributeRegionValueType::NUMBER, {}},
                    TypeChangeCase{"datesToTexts", 3, {"2017-03-15 10:22:33"}, AttributeRegionValueType::STRING,
                                   {"2017-03-15 10:22:33:r0"}},
                    TypeChangeCase{"textsToNumbers", 0, {"abc", "12"}, AttributeRegionValueType::NUMBER, {"12:r1"}},
                    TypeChangeCase{"sameType", 1, {"1"}, AttributeRegionValueType::NUMBER, {"1:r0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttributeTypeChange, ChangesNothingWhenAStoredValueDoesNotParse) {
  // This differs from the case of texts turned to numbers, where "abc" is a valid text and is
  // merely dropped. Here it is stored under a numeric attribute, so it cannot be read even in its
  // present type, and the whole change is refused.
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl"))
                                       .region("/Regions", "r0", "R0", {0})
                                       .region("/Regions", "r1", "R1", {1})
                                       .attribute("attribute", "Attribute", 1)
                                       .attributeValue("attribute", "v0", "1", {"r0"})
                                       .attributeValue("attribute", "v1", "abc", {"r1"})
                                       .write());
  const auto attribute = std::dynamic_pointer_cast<AttributeRegion>(project.storage->getObject("attribute"));
  test::SignalLog signals(*project.storage);
  EXPECT_THAT([&] { attribute->setValueType(AttributeRegionValueType::BOOL); },
              ThrowsMessage<std::logic_error>(StrEq("Attempted to access the value of an uninitialized optional object.")));
  // v0 comes first and could have been converted to "true". That neither it nor the listeners saw
  // anything shows that the values are read before the first one is changed.
  EXPECT_TRUE(signals.entries().empty());
  EXPECT_EQ(project.storage->getObject("v0")->getName().toString(), "1") << "not converted to true";
  EXPECT_EQ(attribute->getValueType(), AttributeRegionValueType::NUMBER);
  EXPECT_EQ(std::dynamic_pointer_cast<AttributeValueRegion>(project.storage->getObject("v1"))->getValue()->toString(),
            "-- invalid --");
}

TEST_F(AttributeRegions, RefuseEditsTheirFlagsForbid) {
  // Both flags are cleared at once; the two messages tell which edit was refused, and name the
  // attribute by its name "Stage", not by its id.
  stage()->clearFlag(TYPE_EDITABLE | VALUE_EDITABLE);
  EXPECT_THAT([&] { stage()->setValueType(AttributeRegionValueType::STRING); },
              ThrowsMessage<std::runtime_error>(StrEq("Attribute Stage cannot be edited.")));
  EXPECT_THAT([&] { get<AttributeValueRegion>("two")->setValue(createAttributeValue(AttributeRegionValueType::NUMBER, "3")); },
              ThrowsMessage<std::runtime_error>(StrEq("Value of attribute Stage cannot be edited.")));
  EXPECT_EQ(stage()->getValueType(), AttributeRegionValueType::NUMBER);
}

TEST_F(AttributeRegions, MergeAValueRenamedLikeAnotherIntoTheFirst) {
  // "kidney" comes before "liver" in the storage's order.
  liver()->setName("Kidney");
  // The later value gives way: its object is removed, and b, which carried it, is moved to
  // "kidney" in the link list and in its own meta value.
  EXPECT_FALSE(storage_->getObject("liver"));
  EXPECT_THAT(idsOf(kidney()->getRegions()), UnorderedElementsAre("a", "b"));
  EXPECT_EQ(get("b")->getMetaValue("Attributes/organ"), "kidney");
  EXPECT_EQ(organ()->getValues().size(), 1u);
}

TEST_F(AttributeRegions, FindNamesAndMakeUniqueOnes) {
  storage_->addAttributeRegion(ObjectName("group"), 0);
  storage_->addAttributeRegion(ObjectName("Group 2"), 0);
  storage_->addAttributeRegion(ObjectName("100%"), 0);
  // The name without a number is tried first. "Group" counts as taken by "group", so case is
  // ignored here; "Group 2" is taken too, and 3 is the first free number.
  EXPECT_EQ(AttributeRegion::makeUniqueName(storage_, "Group %i"), "Group 3");
  EXPECT_EQ(AttributeRegion::makeUniqueName(storage_, "Tissue %i"), "Tissue");
  // A "%" of the user's name is no format directive.
  EXPECT_EQ(AttributeRegion::makeUniqueName(storage_, "100% %i"), "100% 2");
  EXPECT_EQ(AttributeRegion::makeUniqueName(storage_, "%d%s %i"), "%d%s");
  EXPECT_EQ(AttributeRegion::findByName(storage_, "Organ")->getId(), "organ");
  // Unlike the making of unique names, this search respects case, so "organ" does not find
  // "Organ".
  EXPECT_FALSE(AttributeRegion::findByName(storage_, "organ"));
}

TEST_F(AttributeRegions, AllowMovesOnlyWhereInheritedValuesAgree) {
  // The first argument is the region to move, the second its new parent. a1 has no value of its
  // own, but what it inherits from a counts as well.
  EXPECT_FALSE(AttributeRegion::canMoveRegion(*get("a1"), *get("b"))) << "kidney inherited against liver";
  EXPECT_FALSE(AttributeRegion::canMoveRegion(*get("a"), *get("b")));
  EXPECT_TRUE(AttributeRegion::canMoveRegion(*get("a11"), *get("a"))) << "the same value";
  EXPECT_TRUE(AttributeRegion::canMoveRegion(*get("c"), *get("b"))) << "only one side has a value";
  EXPECT_TRUE(AttributeRegion::canMoveRegion(*get("a1"), *get("c")));
  // Both sides share "kidney" here and in the next line, so it is not the values that forbid the
  // move: a region cannot go below itself or become its own parent.
  EXPECT_FALSE(AttributeRegion::canMoveRegion(*get("a"), *get("a11"))) << "into its own subtree";
  EXPECT_FALSE(AttributeRegion::canMoveRegion(*get("a"), *get("a")));
}

}  // namespace
}  // namespace tavri::ms
