/*
 * Tests how a project stores attributes, their values and the links from values to regions. The
 * fixture opens a small project with one region, and most checks compare three views of the same
 * change: the HDF5 groups in the file, the objects handed out by the storage, and the signals
 * recorded by a SignalLog. The linking test also asks the region graph. The last three tests write
 * their own project files with links already in them, because there the subject is what opening a
 * file makes of present, dead and misplaced links.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/DuplicatedAttributeException.h"
#include "tavri/TavriException.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/regiongraph/RegionGraph.h"
#include "tavri/ms/regiongraph/RegionGraphQuery.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

class AttributeStorage : public testing::Test {
protected:
  test::TempDir dir_;
  // The initialiser needs dir_, so dir_ has to stay declared above. Members are destroyed in
  // reverse order, so the project also goes before its directory does.
  test::OpenedProject project_ =
      test::openProject(test::TestProject(dir_.file("p.tvl")).region("/Regions", "r", "R", {0, 1}).write());
  IStorage& storage_ = *project_.storage;
};

TEST_F(AttributeStorage, RefusesASecondAttributeOfTheSameNameInAnyCase) {
  const auto organ = storage_.addAttributeRegion(ObjectName("Organ"), 0);
  ASSERT_TRUE(organ);
  EXPECT_EQ(organ->getValueType(), AttributeRegionValueType::STRING);
  // Created after the first attribute was added, so the log holds only what the refused second
  // call sends.
  test::SignalLog signals(storage_);

  // The handler for TavriException stands first on purpose. If DuplicatedAttributeException
  // derived from it, that handler would take the exception and set the flag, so a flag that stays
  // false shows the two types are unrelated. Code that catches only TavriException does not see
  // this error.
  bool caughtAsTavriException = false;
  try {
    storage_.addAttributeRegion(ObjectName("organ"), 1);
  } catch (const TavriException&) {
    caughtAsTavriException = true;
  } catch (const DuplicatedAttributeException& e) {
    EXPECT_STREQ(e.what(), "Attribute organ has been already added.");
  }
  EXPECT_FALSE(caughtAsTavriException);
  // The refused call leaves no half-made group in the file, and the next check shows that it
  // announces nothing either.
  EXPECT_EQ(project_.file->getChildGroups(Hdf5Path("/AttributeRegions")).size(), 1u);
  EXPECT_TRUE(signals.entries().empty());
}

TEST_F(AttributeStorage, RenamesAnAttributeButNotOntoAnother) {
  const auto organ = storage_.addAttributeRegion(ObjectName("Organ"), 0);
  const auto tissue = storage_.addAttributeRegion(ObjectName("Tissue"), 0);
  test::SignalLog signals(storage_);

  organ->setName("Organ");  // its own name: nothing happens
  EXPECT_TRUE(signals.entries().empty());
  organ->setName("ORGAN");  // its own name in other letters: allowed
  EXPECT_THAT(signals.entries(), ElementsAre("changed AttributeRegion " + organ->getId()));
  // The other attribute is called "ORGAN" by now, so the comparison ignores case. The message
  // quotes the name that was asked for, not the spelling already stored.
  EXPECT_THAT([&] { tissue->setName("organ"); }, testing::ThrowsMessage<DuplicatedAttributeException>(
                                                     testing::StrEq("Attribute organ has been already added.")));
  EXPECT_EQ(tissue->getName().toString(), "Tissue");
  EXPECT_EQ(organ->getName().toString(), "ORGAN");
  // The second argument is the id of an attribute to leave out of the search. With an empty id
  // "Tissue" matches "tissue"; with its own id left out nothing else has that name.
  EXPECT_TRUE(storage_.hasAttributeRegion(ObjectName("tissue"), ""));
  EXPECT_FALSE(storage_.hasAttributeRegion(ObjectName("tissue"), tissue->getId()));
}

TEST_F(AttributeStorage, LinksRegionsToValuesInFileAndGraph) {
  const auto attribute = storage_.addAttributeRegion(ObjectName("Organ"), 0);
  const auto value = storage_.addAttributeValueRegion(*attribute, ObjectName("Kidney"));
  const auto region = std::dynamic_pointer_cast<Region>(storage_.getObject("r"));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->getAttributeRegion()->getId(), attribute->getId());
  EXPECT_EQ(attribute->getValues().size(), 1u);
  test::SignalLog signals(storage_);

  storage_.addValueRegion(*value, *region);
  // Linking the same pair again is allowed. The file and the value still hold the region once, but
  // the "linked" signal is sent for both calls, so listeners must cope with a repeated one.
  storage_.addValueRegion(*value, *region);
  const Hdf5Path members = Hdf5Path("/AttributeRegions").append(attribute->getId()).append(value->getId()).append("Regions");
  // The member element is named by the hashed region id, not by the plain "r".
  EXPECT_EQ(project_.file->getChildElements(members), (std::vector<Hdf5Id>{Hdf5Id("r").hashed()}));
  EXPECT_EQ(value->getRegions().size(), 1u);
  // Neither the value nor the attribute was given spots. The value takes {0, 1} from region r, and
  // the attribute takes them through its value.
  EXPECT_EQ(value->getSpots(), SpotList({0, 1}));
  EXPECT_EQ(attribute->getSpots(), SpotList({0, 1}));
  const std::string link = "Region r to AttributeValueRegion " + value->getId();
  EXPECT_THAT(signals.entries(), ElementsAre("linked " + link, "linked " + link));

  const regiongraph::RegionGraphQuery query(project_.storage);
  const auto attributes = query.toAttributeRegions(query.getAttributeNodes(*region), project_.storage);
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes.front()->getId(), attribute->getId());
  // The only link sits on r itself. The ancestor query started at r finds it, while the descendant
  // query finds it from the root but not from r.
  EXPECT_TRUE(query.hasValueInAncestors(*region, *attribute));
  EXPECT_TRUE(query.hasValueInDescendants(*storage_.getRootRegion(), *attribute));
  EXPECT_FALSE(query.hasValueInDescendants(*region, *attribute));

  // Drops the two "linked" entries, so that the next check sees the removal alone.
  signals.clear();
  storage_.removeValueRegion(*value, *region);
  EXPECT_THAT(signals.entries(), ElementsAre("unlinked " + link));
  EXPECT_TRUE(project_.file->getChildElements(members).empty());
  // The query made before the removal already sees the link gone, so the graph follows the storage
  // and need not be built again.
  EXPECT_TRUE(query.getAttributeNodes(*region).empty());
}

TEST_F(AttributeStorage, ReadsValueLinksOfAnExistingProject) {
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("q.tvl"))
                                       .region("/Regions", "a", "A", {0})
                                       .region("/Regions", "b", "B", {1})
                                       .attribute("organ", "Organ", 0)
                                       .attribute("empty", "Empty", 1)
                                       .attributeValue("organ", "kidney", "Kidney", {"a", "b"})
                                       .attributeValue("organ", "unused", "Liver", {})
                                       .write());
  const auto graph = project.storage->getRegionGraph();
  // Root, two regions, two attributes and the one value a region carries.
  EXPECT_EQ(graph->getNodeCount(), 6u);
  // An attribute has its node even without values, whereas the value "unused", which no region
  // carries, has none.
  EXPECT_TRUE(graph->hasNode("empty"));
  EXPECT_FALSE(graph->hasNode("unused"));
  const auto value = std::dynamic_pointer_cast<AttributeValueRegion>(project.storage->getObject("kidney"));
  // Spot 0 comes from region a and spot 1 from region b; the value joins the spots of its regions.
  EXPECT_EQ(value->getSpots(), SpotList({0, 1}));
  // The last argument of attribute() selects the value type: 1 reads back as NUMBER here, and the
  // 0 passed to addAttributeRegion in the first test gives STRING.
  EXPECT_EQ(std::dynamic_pointer_cast<AttributeRegion>(project.storage->getObject("empty"))->getValueType(),
            AttributeRegionValueType::NUMBER);
}

TEST_F(AttributeStorage, SkipsValueLinksToRegionsThatAreGone) {
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("q.tvl"))
                                       .region("/Regions", "a", "A", {0})
                                       .attribute("organ", "Organ", 0)
                                       .attributeValue("organ", "kidney", "Kidney", {"gone", "a"})
                                       .write());
  const auto value = std::dynamic_pointer_cast<AttributeValueRegion>(project.storage->getObject("kidney"));
  const auto regions = value->getRegions();
  // A dead link is not dropped from the list: the links "gone" and "a" give two entries, one of
  // them null. Callers of getRegions() must check each pointer before using it.
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(std::count(regions.begin(), regions.end(), nullptr), 1);
  EXPECT_TRUE(project.storage->getRegionGraph()->hasNode("kidney"));
}

TEST_F(AttributeStorage, FailsToOpenWhenAValueLinksARegionOutsideTheTree) {
  test::TempDir dir;
  // The linked object exists and has the type Region, but it lies under /MzRanges and so never
  // becomes part of the region tree. That differs from the dead link above, which does not prevent
  // opening.
  const auto file = test::TestProject(dir.file("q.tvl"))
                        .typedGroup("/MzRanges", "stray", "Region", "Stray")
                        .attribute("organ", "Organ", 0)
                        .attributeValue("organ", "kidney", "Kidney", {"stray"})
                        .write();
  EXPECT_THAT([&] { test::openProject(file); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(": Region node not found. (false)")));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
