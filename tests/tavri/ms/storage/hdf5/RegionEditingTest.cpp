/*
 * Checks that moving and removing regions keeps three things in step: the groups in the HDF5 file,
 * the region graph and the signals sent to listeners. The move tests start from a shared tree with
 * an inheritable attribute, "organ", and a non-inheritable one, "stage"; they move a subtree and
 * read the result back through objects, file paths and queries. A refused move must leave tree,
 * graph and values as they were and send no signal. The removal tests build small projects of
 * their own, and the final test looks at how an outline is laid out in the file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/regiongraph/RegionGraph.h"
#include "tavri/ms/regiongraph/RegionGraphQuery.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/RegionTreeFixture.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms {
namespace {

using storage::hdf5::Hdf5Path;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

using RegionMoves = test::RegionTreeFixture;

// A move takes the whole group along: a11 travels inside a1 and has no entry of its own among the
// structural signals.
TEST_F(RegionMoves, RelinkTheGroupWithItsSubtree) {
  ASSERT_TRUE(get<AttributeValueRegion>("two")->addRegion(get("a1")));
  // The log starts after the link above, so that link is not among the expected entries.
  test::SignalLog signals(*storage_);
  get("c")->moveRegionHere(get("a1"));
  // Then the kidney value a1 inherited from a becomes its own.
  EXPECT_THAT(test::structuralSignals(signals),
              ElementsAre("removed Region a1", "added Region a1", "linked Region a1 to AttributeValueRegion kidney"));
  // The file is checked by path, since finding the objects by id would not show where the group
  // lies.
  EXPECT_TRUE(project_.file->hasElement(Hdf5Path("/Regions/c/a1/a11")));
  EXPECT_FALSE(project_.file->hasElement(Hdf5Path("/Regions/a/a1")));
  for (const char* id : {"a1", "a11"}) EXPECT_TRUE(get(id)->exists()) << id;
  EXPECT_EQ(get("a11")->getFullName(), "Regions/C/A1/A11");
  EXPECT_THAT(childrenOf("c"), ElementsAre("a1"));
  EXPECT_TRUE(childrenOf("a").empty());
  EXPECT_EQ(storage_->getSpotList(*get("a11")), SpotList({0}));
  // The non-inheritable value moved with the region untouched.
  EXPECT_EQ(get("a1")->getMetaValue("Attributes/stage"), "two");
}

// The top of the moved subtree gets the value, not each region in it. a1 loses the parent that
// gave it kidney and c supplies nothing for "organ", so kidney is written to a1; a11 goes on
// inheriting, now from a1.
TEST_F(RegionMoves, KeepTheValuesARegionInherited) {
  get("c")->moveRegionHere(get("a1"));
  // The flag says whether inherited values count: with false, organOf gives the region's own
  // value, or "none" if it has none.
  EXPECT_EQ(organOf("a1", false), "kidney") << "inherited from a, now its own";
  EXPECT_EQ(organOf("a11", true), "kidney");
  EXPECT_EQ(organOf("a11", false), "none");
  const auto kidney = std::dynamic_pointer_cast<AttributeValueRegion>(storage_->getObject("kidney"));
  // The two members are a, which keeps its value, and a1. a11 is not a member because it merely
  // inherits.
  EXPECT_EQ(kidney->getRegions().size(), 2u);
}

// The new place wins: where the new parent supplies a value for the inheritable attribute, the
// moved region keeps neither the value it inherited before nor one of its own.
TEST_F(RegionMoves, GiveWayToTheValuesOfTheNewPlace) {
  // a11 inherits kidney; below b it inherits liver instead.
  get("b")->moveRegionHere(get("a11"));
  EXPECT_EQ(organOf("a11", false), "none");
  EXPECT_EQ(organOf("a11", true), "liver");

  // c carries its own value, a subtree moved below b loses it.
  const auto organ = std::dynamic_pointer_cast<AttributeRegion>(storage_->getObject("organ"));
  const auto tumour = organ->getOrCreateValue(createAttributeValue(AttributeRegionValueType::STRING, "Tumour"));
  ASSERT_TRUE(tumour->addRegion(get("c")));
  get("b")->moveRegionHere(get("c"));
  EXPECT_EQ(organOf("c", false), "none");
  EXPECT_TRUE(tumour->getRegions().empty());
  const regiongraph::RegionGraphQuery query(storage_);
  // Tumour was the one value c had, so no attribute node may be left for it in the graph.
  EXPECT_TRUE(query.getAttributeNodes(*get("c")).empty());
}

// Reads the result from the file again, so a move that had changed just the objects in memory
// would fail here.
TEST_F(RegionMoves, OutlastReopeningTheProject) {
  // Gives a11 data of its own that has to travel inside a1's group.
  PolygonSet outline;
  outline.addPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  get("a11")->setPolygons(outline);
  ASSERT_TRUE(get<AttributeValueRegion>("two")->addRegion(get("a1")));
  get("c")->moveRegionHere(get("a1"));
  get("c")->moveRegionHere(get("b"));
  storage_->flush();

  // Both references to the old project go before the file is opened again. With a single
  // assignment, openProject would run first, while the old project still held the file.
  storage_.reset();
  project_ = test::OpenedProject();
  project_ = test::openProject(dir_.file("p.tvl"));
  storage_ = project_.storage;

  EXPECT_THAT(childrenOf("Regions"), ElementsAre("a", "c"));
  // b follows a1 because it was moved second.
  EXPECT_THAT(childrenOf("c"), ElementsAre("a1", "b"));
  EXPECT_THAT(childrenOf("a1"), ElementsAre("a11"));
  EXPECT_TRUE(childrenOf("a").empty());
  EXPECT_EQ(get("a11")->getFullName(), "Regions/C/A1/A11");
  EXPECT_EQ(get("a11")->getSpots(), SpotList({0}));
  EXPECT_EQ(get("b")->getSpots(), SpotList({2, 3}));
  EXPECT_EQ(get("a11")->getPolygons().getPolygons(), outline.getPolygons());
  EXPECT_EQ(organOf("a1", false), "kidney") << "inherited at the old place, kept as its own";
  EXPECT_EQ(organOf("a11", true), "kidney");
  // liver was b's own value before the move and c supplies none for "organ", so b keeps it.
  EXPECT_EQ(organOf("b", false), "liver");
  EXPECT_EQ(get("a1")->getMetaValue("Attributes/stage"), "two");
  const auto kidney = get<AttributeValueRegion>("kidney");
  EXPECT_THAT(test::idsOf(kidney->getRegions()), testing::UnorderedElementsAre("a", "a1"));
}

// The move has two effects, dropping c's own value and relinking its group. When the relinking
// fails, the value must still be there.
TEST_F(RegionMoves, ThatTheFileRefusesChangeNothing) {
  // c's own value would leave it below b, whose "Liver" decides the organ there.
  const auto organ = get<AttributeRegion>("organ");
  const auto tumour = organ->getOrCreateValue(createAttributeValue(AttributeRegionValueType::STRING, "Tumour"));
  ASSERT_TRUE(tumour->addRegion(get("c")));
  // A stray element where the moved group would be linked.
  project_.file->createGroup(Hdf5Path("/Regions/b/c"));
  // Started after the set-up, so the log has to stay empty through the failed move.
  test::SignalLog signals(*storage_);

  EXPECT_THAT([&] { get("b")->moveRegionHere(get("c")); }, ThrowsMessage<std::exception>(HasSubstr("Cannot link")));

  EXPECT_TRUE(signals.entries().empty());
  EXPECT_TRUE(childrenOf("b").empty());
  EXPECT_EQ(get("c")->getParent()->getId(), "Regions");
  // The id of the new value is not chosen by the test, so it is taken from the object instead of a
  // fixed text.
  EXPECT_EQ(organOf("c", false), tumour->getId());
  EXPECT_THAT(test::idsOf(tumour->getRegions()), ElementsAre("c"));
  EXPECT_TRUE(project_.file->hasElement(Hdf5Path("/Regions/c")));

  // Without the stray element the same move goes through.
  project_.file->remove(Hdf5Path("/Regions/b/c"));
  get("b")->moveRegionHere(get("c"));
  EXPECT_THAT(childrenOf("b"), ElementsAre("c"));
  EXPECT_EQ(organOf("c", true), "liver");
}

// One refused move: region is to go below newParent, both given by id, and text must occur in the
// message. name becomes part of the test's name, so it has to be unique in the suite and made of
// letters, digits or underscores.
struct RefusedMoveCase {
  const char* name;
  const char* newParent;
  const char* region;
  const char* text;
};

class RefusedRegionMoves : public test::RegionTreeFixture, public testing::WithParamInterface<RefusedMoveCase> {};

TEST_P(RefusedRegionMoves, ChangeNothing) {
  const auto& param = GetParam();
  // Taken before the attempt, to show that no node was added or lost.
  const auto graphNodes = storage_->getRegionGraph()->getNodeCount();
  test::SignalLog signals(*storage_);
  EXPECT_THAT([&] { storage_->moveRegion(*get(param.newParent), *get(param.region)); },
              ThrowsMessage<std::exception>(HasSubstr(param.text)));
  EXPECT_TRUE(signals.entries().empty());
  EXPECT_TRUE(project_.file->hasElement(Hdf5Path("/Regions/a/a1/a11")));
  EXPECT_EQ(storage_->getRegionGraph()->getNodeCount(), graphNodes);
  EXPECT_THAT(childrenOf("a"), ElementsAre("a1"));
  EXPECT_EQ(organOf("a", false), "kidney");
  EXPECT_EQ(organOf("b", false), "liver");
  EXPECT_EQ(get("a")->getMetaValue("Attributes/stage"), "two");
  // Graph queries over the tree still end.
  const regiongraph::RegionGraphQuery query(storage_);
  // A loop among the sub-region edges could keep the search below from ending. Its answer is true
  // because a, below the root, carries kidney.
  const auto organ = std::dynamic_pointer_cast<AttributeRegion>(storage_->getObject("organ"));
  EXPECT_TRUE(query.hasValueInDescendants(*storage_->getRootRegion(), *organ));
}

// The first two cases would close a loop: a below itself, and a below its own grandchild a11. The
// root is refused for another reason, as it has no parent to be taken from; that text includes the
// failed condition.
INSTANTIATE_TEST_SUITE_P(
    RegionMove, RefusedRegionMoves,
    testing::Values(RefusedMoveCase{"intoItself", "a", "a",
                                    "A region cannot be moved into itself or into one of its sub-regions."},
                    RefusedMoveCase{"intoItsSubtree", "a11", "a",
                                    "A region cannot be moved into itself or into one of its sub-regions."},
                    RefusedMoveCase{"theRoot", "b", "Regions",
                                    ": The root region cannot be moved or region has no parents. (oldParent.size() == 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The graph checks for loops itself, so a caller that does not go through the storage is refused
// as well. The new parent is the first argument, the region to move the second.
TEST_F(RegionMoves, AreRefusedByTheGraphItselfWhenTheyWouldMakeACycle) {
  const auto graph = storage_->getRegionGraph();
  EXPECT_THAT([&] { graph->moveRegion(graph->getNode("a11"), graph->getNode("a")); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("A region cannot be moved into itself or into one of its sub-regions.")));
  // The root is still the one parent of a, so the refusal left the old edge in place.
  EXPECT_EQ(graph->getParentNodes(graph->getNode("a"), regiongraph::EdgeType::HAS_SUBREGION),
            std::vector<regiongraph::RegionGraph::Node>{graph->getNode("Regions")});
}

// Removal works from the leaves up: each region is unlinked from its value and then removed, in
// the order R2, R1, R. No region outlives its parent in the signals.
TEST(RegionRemoval, TakesTheSubtreeOffItsValuesDeepestFirst) {
  // One second for all three: they share one "Date" value, whenever the test runs.
  const test::FixedLocalTime clock;
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(3, 2).write());
  const auto storage = project.storage;
  const auto r = storage->getRootRegion()->createSubRegion("R", SpotList({0, 1, 2}));
  const auto r1 = r->createSubRegion("R1", SpotList({0, 1}));
  const auto r2 = r1->createSubRegion("R2", SpotList({0}));
  const auto date = AttributeRegion::findByName(storage, "Date");
  ASSERT_TRUE(date);
  std::vector<std::shared_ptr<AttributeValueRegion>> values;
  // false asks for the region's own value. As the three regions share one value, the list holds
  // the same value three times.
  for (const auto& region : {r, r1, r2}) values.push_back(date->getValueOfRegion(*region, false));
  // Copied now, because the ids are compared after the regions are gone.
  const std::vector<std::string> ids = {r->getId(), r1->getId(), r2->getId()};
  test::SignalLog signals(*storage);

  storage->removeObject(*r);

  const auto link = [&](std::size_t index) {
    return "unlinked Region " + ids[index] + " to AttributeValueRegion " + values[index]->getId();
  };
  EXPECT_THAT(test::structuralSignals(signals),
              ElementsAre(link(2), "removed Region " + ids[2], link(1), "removed Region " + ids[1], link(0),
                          "removed Region " + ids[0]));
  const auto graph = storage->getRegionGraph();
  for (const auto& id : ids) {
    EXPECT_FALSE(storage->getObject(id)) << id;
    EXPECT_FALSE(graph->hasNode(id)) << id;
  }
  EXPECT_FALSE(project.file->hasElement(Hdf5Path("/Regions").append(storage::hdf5::Hdf5Id(ids[0]))));
  for (const auto& value : values) {
    EXPECT_TRUE(value->exists()) << "the value stays without members";
    EXPECT_TRUE(value->getRegions().empty());
  }
  EXPECT_EQ(graph->getNodeCount(), 3u) << "the root, the attribute and its value";
}

// The removal throws when the graph does not know the region. The group is still in the file then,
// so the object must not go on reporting itself as removed.
TEST(RegionRemoval, ClearsTheRemovalMarkWhenItFails) {
  test::TempDir dir;
  // A region group outside the region tree: the storage knows it, the region graph does not.
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).typedGroup("/MzRanges", "stray", "Region", "Stray").write());
  const auto stray = project.storage->getObject("stray");
  ASSERT_TRUE(stray);
  EXPECT_THAT([&] { project.storage->removeObject(*stray); },
              ThrowsMessage<std::runtime_error>(HasSubstr("AbstractRegion is not available. ")));
  EXPECT_FALSE(stray->isRemoved());
  EXPECT_TRUE(project.file->hasElement(Hdf5Path("/MzRanges/stray")));
}

TEST(RegionOutlineStorage, KeepsAnEmptyPolygonBetweenOthers) {
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).region("/Regions", "r", "R", {0}).write());
  const auto region = std::dynamic_pointer_cast<Region>(project.storage->getObject("r"));
  PolygonSet outline;
  outline.addPolygon({{0, 0}, {1, 0}, {0, 1}});
  // If the empty polygon were dropped, the square behind it would move from index 2 to index 1.
  outline.addPolygon({});
  outline.addPolygon({{2, 2}, {3, 2}, {3, 3}, {2, 3}});
  region->setPolygons(outline);
  std::vector<std::uint64_t> offsets;
  std::vector<double> points;
  project.file->readVector(Hdf5Path("/Regions/r/PolygonOffsets"), offsets);
  project.file->readVector(Hdf5Path("/Regions/r/PolygonPoints"), points);
  // Offsets count doubles, two for each point. The triangle fills 0 to 5, the empty polygon takes
  // nothing, and the square therefore starts at 6 as well. Together that is 6 + 0 + 8 = 14
  // doubles.
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 6, 6}));
  EXPECT_EQ(points.size(), 14u);
  const auto back = region->getPolygons();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back.getPolygon(0).size(), 3u);
  EXPECT_TRUE(back.getPolygon(1).empty());
  EXPECT_EQ(back.getPolygons(), outline.getPolygons());
}

}  // namespace
}  // namespace tavri::ms
