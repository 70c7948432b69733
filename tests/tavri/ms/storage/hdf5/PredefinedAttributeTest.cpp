/*
 * Follows the predefined "Date" attribute from the making of a region to the update that adds it
 * to existing projects. A new region puts its time stamp into the file, and the storage files it
 * under the attribute value of that second, making the attribute when it is first needed. Tests
 * check this through the storage's objects and again in the file's groups and tags. The update
 * tests start from regions that have stamps but no values and run StorageMigration on them. Some
 * of them kill a child process in the middle and then look at what the next opening finds and
 * completes.
 */
#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>
#include <string>
#include <map>

#include "tavri/DuplicatedAttributeException.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionPredefined.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/regiongraph/RegionGraph.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tavri/ms/storage/migration/StorageMigration.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms {
namespace {

using storage::hdf5::Hdf5Id;
using storage::hdf5::Hdf5Path;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

class PredefinedDate : public testing::Test {
protected:
  // Declared first so that the time is already fixed when the members below write and open the
  // project.
  test::FixedLocalTime clock_;  // 2026-03-05 07:08:09
  // Must stand before project_: members are destroyed in reverse order, so the project is released
  // before its folder.
  test::TempDir dir_;
  test::OpenedProject project_ = test::openProject(test::TestProject(dir_.file("p.tvl")).spots(3, 2).write());
  // Another owner of the storage in project_, seen through the general interface.
  std::shared_ptr<IStorage> storage_ = project_.storage;
};

TEST_F(PredefinedDate, ComesWithEveryNewSubRegion) {
  // The blanks and the tab around the name are cut off before it is stored.
  const auto region = storage_->getRootRegion()->createSubRegion("  Kidney \t", SpotList({0, 1}));
  EXPECT_EQ(region->getName().toString(), "Kidney");

  // One attribute group "Date" with its fixed flags, colour and the date-time type.
  const auto attributeIds = project_.file->getChildGroups(Hdf5Path("/AttributeRegions"));
  // An assertion rather than an expectation, because front() on an empty list below would be
  // undefined.
  ASSERT_EQ(attributeIds.size(), 1u);
  const Hdf5Path attributePath = Hdf5Path("/AttributeRegions").append(attributeIds.front());
  EXPECT_EQ(project_.file->getTag(attributePath, "name"), "Date");
  EXPECT_EQ(project_.file->getTag(attributePath, "type"), "AttributeRegion");
  // The tag holds the flags as decimal text: 512 + 32 = 544.
  EXPECT_EQ(project_.file->getTag(attributePath, "Flags"), "544");  // COLUMN_VISIBLE | PREDEFINED
  EXPECT_EQ(project_.file->getTag(attributePath, "Color"), "#0000ff");
  std::int32_t valueType = -1;
  project_.file->readValue(attributePath.append(Hdf5Id("ValueType")), valueType);
  EXPECT_EQ(valueType, 3);

  // Its value: the region's own time stamp, with one member named by the hashed region id.
  const auto valueIds = project_.file->getChildGroups(attributePath);
  // ValueType also lies below the attribute but is a dataset, so it does not count among the child
  // groups.
  ASSERT_EQ(valueIds.size(), 1u);
  const Hdf5Path valuePath = attributePath.append(valueIds.front());
  // The region's stamp has a two-digit year, the name of the value a four-digit one: "26-03-05
  // 07:08:09" against "2026-03-05 07:08:09".
  EXPECT_EQ(region->getMetaValue("Date"), "26-03-05 07:08:09");
  EXPECT_EQ(project_.file->getTag(valuePath, "name"), "2026-03-05 07:08:09");
  const Hdf5Path members = valuePath.append(Hdf5Id("Regions"));
  EXPECT_EQ(project_.file->getChildElements(members), (std::vector<Hdf5Id>{Hdf5Id(region->getId()).hashed()}));
  // The element is named by the hash, so the region's real id can be read only from its content.
  EXPECT_EQ(project_.file->getString(members.append(Hdf5Id(region->getId()).hashed())), region->getId());
  const Hdf5Path regionPath = Hdf5Path("/Regions").append(Hdf5Id(region->getId()));
  // The link is kept from both sides: the value lists the region as a member, and the region has a
  // tag named after the attribute that holds the value's id. A change to one side must be made to
  // the other.
  EXPECT_EQ(project_.file->getTag(regionPath, "Attributes/" + attributeIds.front().toString()),
            valueIds.front().toString());
  // The outline was made from the spots: two neighbouring cells, one path.
  EXPECT_EQ(region->getPolygons().size(), 1u);

  const auto graph = storage_->getRegionGraph();
  // The region graph has to show the same link, as one HAS_VALUE edge from the region to its
  // value.
  EXPECT_EQ(graph->getChildNodes(graph->getNode(*region), regiongraph::EdgeType::HAS_VALUE).size(), 1u);

  // A second region reuses the attribute.
  const auto second = region->createSubRegionWithPolygons("Cortex", SpotList({0}), PolygonSet());
  EXPECT_EQ(project_.file->getChildGroups(Hdf5Path("/AttributeRegions")).size(), 1u);
  EXPECT_TRUE(second->getPolygons().empty()) << "the given outline as it is";
  const auto date = AttributeRegion::findByName(storage_, "Date");
  // Adding the century turns the region's own stamp into the name of its value.
  EXPECT_EQ(date->getValueOfRegion(*second, false)->getName().toString(), "20" + second->getMetaValue("Date"));
}

TEST_F(PredefinedDate, GroupsRegionsByTheSecondTheyWereMadeIn) {
  const auto root = storage_->getRootRegion();
  const auto first = root->createSubRegion("First", SpotList({0}));
  const auto sameSecond = root->createSubRegion("Same", SpotList({1}));
  // One second is the smallest step that matters here: "First" and "Same" share 07:08:09, while
  // "Next" gets a value of its own at 07:08:10.
  clock_.advance(1);
  const auto nextSecond = root->createSubRegion("Next", SpotList({2}));
  const auto date = AttributeRegion::findByName(storage_, "Date");
  ASSERT_TRUE(date);
  const auto value = date->getValueOfRegion(*first, false);
  EXPECT_EQ(date->getValueOfRegion(*sameSecond, false)->getId(), value->getId());
  EXPECT_EQ(value->getName().toString(), "2026-03-05 07:08:09");
  EXPECT_EQ(date->getValueOfRegion(*nextSecond, false)->getName().toString(), "2026-03-05 07:08:10");
  // Three regions but two values, so a value is looked up before a new one is made.
  EXPECT_EQ(date->getValues().size(), 2u);
}

TEST_F(PredefinedDate, RefusesABlankNameBeforeWritingAnything) {
  // Connected before the attempt, so that even a write which was later undone would leave its
  // signal in the log.
  test::SignalLog signals(*storage_);
  // The single blank is trimmed to an empty name, which the name check then refuses.
  EXPECT_THAT([&] { storage_->getRootRegion()->createSubRegion(" ", SpotList({0})); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(": Invalid name (!name_.empty())")));
  EXPECT_TRUE(signals.entries().empty());
  EXPECT_TRUE(storage_->getRegions().empty());
}

TEST(PredefinedDateClash, LeavesOutTheValueWhenAUserAttributeHasTheNameInOtherCase) {
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).attribute("user", "date", 0).write());
  const PredefinedAttributeRegions predefined(project.storage);
  // The user's "date" is not taken for the predefined attribute, yet it blocks its name, because
  // names clash regardless of case.
  EXPECT_FALSE(predefined.find(PredefinedAttribute::DATE));
  EXPECT_THAT(
      [&] { predefined.getOrCreate(PredefinedAttribute::DATE); },
      testing::ThrowsMessage<DuplicatedAttributeException>(testing::StrEq("Attribute Date has been already added.")));

  // Must exist before the region is made, since the message is logged during that call.
  test::LogCapture log;
  // The same exception that getOrCreate throws above does not reach the caller here. The region is
  // made and kept, and the clash ends as a log message.
  const auto region = project.storage->getRootRegion()->createSubRegion("Kidney", SpotList({0}));
  ASSERT_TRUE(region);
  EXPECT_TRUE(project.storage->getObject(region->getId()));
  EXPECT_THAT(log.messages("PredefinedAttributeRegions"),
              ElementsAre("Region " + region->getId() +
                          " gets no predefined attribute value: Attribute Date has been already added."));
  // Only the user's attribute is there, and the region was not given a value of it either.
  EXPECT_EQ(project.storage->getAttributeRegions().size(), 1u);
  EXPECT_FALSE(region->hasMetaValue("Attributes/user"));
}

TEST_F(PredefinedDate, GivesTheObjectsTimeStampOrNow) {
  const auto root = storage_->getRootRegion();
  // The root has a time stamp of its own, so the fixed clock of 2026 plays no part.
  EXPECT_EQ(createDateAttributeValue(root)->toString(), "2017-03-15 10:22:33");
  // The mass axis of the fixture has no "Date": the value is now, in whole seconds.
  const auto massAxis = storage_->getObject("GlobalMassAxis");
  // Guards the case under test: with a "Date" on the mass axis the fallback to the clock would not
  // be reached.
  ASSERT_FALSE(massAxis->hasMetaValue("Date"));
  const auto now = createDateAttributeValue(massAxis);
  EXPECT_EQ(now->getType(), AttributeRegionValueType::DATETIME);
  // The raw form is the compact "20260305T070809", without the separators that toString shows.
  EXPECT_EQ(now->toRawData(), "20260305T070809");
  EXPECT_THAT([] { createDateAttributeValue(nullptr); },
              ThrowsMessage<std::runtime_error>(HasSubstr(": Object object is null.")));
}

TEST_F(PredefinedDate, IgnoresKeysAndTypesWithoutPredefinedValues) {
  const PredefinedAttributeRegions predefined(storage_);
  // A key outside those the class knows; find, create and getOrCreate answer it with null instead
  // of an exception.
  const auto unknown = static_cast<PredefinedAttribute>(5);
  EXPECT_FALSE(predefined.find(unknown));
  EXPECT_FALSE(predefined.create(unknown));
  EXPECT_FALSE(predefined.getOrCreate(unknown));

  const auto number = storage_->addAttributeRegion(ObjectName("Weight"), 1);
  const auto region = storage_->addRegion(*storage_->getRootRegion(), ObjectName("r"), {0}, PolygonSet());
  // The attribute is not a predefined one, so the call leaves it without values and does not fail.
  addPredefinedValue(region, number);
  EXPECT_TRUE(number->getValues().empty());

  const auto date = predefined.getOrCreate(PredefinedAttribute::DATE);
  EXPECT_EQ(date->getFlags(), 544);
  // A second call finds the attribute made by the first, which the equal ids show.
  EXPECT_EQ(predefined.getOrCreate(PredefinedAttribute::DATE)->getId(), date->getId());
}

TEST(PredefinedDateErrors, NameTheMissingObject) {
  // Returns the message of the exception, or "no error" when nothing is thrown, so that a missing
  // exception fails the text comparison.
  const auto text = [](const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_THAT(text([] { PredefinedAttributeRegions(nullptr); }),
              HasSubstr("tavri/ms/AttributeRegionPredefined.cpp:"));
  // The start and the end of the message are checked apart, which leaves whatever stands between
  // them out of the test.
  EXPECT_THAT(text([] { PredefinedAttributeRegions(nullptr); }), HasSubstr(": Object storage is null."));
  // Both arguments are null, so the name in the message also shows that the attribute is checked
  // before the region.
  EXPECT_THAT(text([] { addPredefinedValue(nullptr, nullptr); }), HasSubstr(": Object attributeRegion is null."));
}

// Regions a to e below the root, c and e made at a later second than the others; d without a
// time stamp when asked.
std::string writeStampedRegions(const test::TempDir& dir, bool withoutStampOfD) {
  test::TestProject made(dir.file("p.tvl"));
  made.spots(4, 3);
  for (const char* id : {"a", "b", "c", "d", "e"}) made.region("/Regions", id, id, {0});
  const std::string file = made.write();
  // Opened after write() has finished and closed on return, so callers can open the finished file
  // as a storage.
  storage::hdf5::HDF5File stamps(file, false);
  // Stamps in the file have the two-digit year; the update turns this one into the value
  // "2018-01-02 03:04:05".
  stamps.setTag(storage::hdf5::Hdf5Path("/Regions/c"), "Date", "18-01-02 03:04:05");
  stamps.setTag(storage::hdf5::Hdf5Path("/Regions/e"), "Date", "18-01-02 03:04:05");
  if (withoutStampOfD) stamps.removeTag(storage::hdf5::Hdf5Path("/Regions/d"), "Date");
  return file;
}

// The update of the first opening gives the regions of one time stamp one value, each other time
// stamp its own, and a region without one the present moment.
TEST(PredefinedDateUpdate, GivesEachTimeStampOneValueAndARegionWithoutOneThePresentMoment) {
  test::FixedLocalTime clock;  // 2026-03-05 07:08:09
  test::TempDir dir;
  const std::string file = writeStampedRegions(dir, true);
  const auto project = test::openProject(file);
  storage::migration::StorageMigration migration(project.storage);
  ASSERT_TRUE(migration.isNeeded());
  ASSERT_TRUE(migration.run());
  const auto date = PredefinedAttributeRegions(project.storage).find(PredefinedAttribute::DATE);
  ASSERT_TRUE(date);
  // From the name of a value to the ids of its regions.
  std::map<std::string, std::vector<std::string>> members;
  for (const auto& region : project.storage->getRegions()) {
    const auto value = date->getValueOfRegion(*region, false);
    ASSERT_TRUE(value) << region->getId();
    members[value->getName().toString()].push_back(region->getId());
  }
  // The order in which getRegions lists the regions is not part of the test.
  for (auto& entry : members) std::sort(entry.second.begin(), entry.second.end());
  const std::map<std::string, std::vector<std::string>> expected = {
      {"2017-03-15 10:22:33", {"a", "b"}}, {"2018-01-02 03:04:05", {"c", "e"}}, {"2026-03-05 07:08:09", {"d"}}};
  EXPECT_EQ(members, expected);
  // The root region was made in the second of a and b.
  const auto rootValue = date->getValueOfRegion(*project.storage->getRootRegion(), false);
  // The root is not among the regions listed above, as the expected members show, so its value is
  // looked up separately.
  ASSERT_TRUE(rootValue);
  EXPECT_EQ(rootValue->getName().toString(), "2017-03-15 10:22:33");
  // The root shares the value of a and b, which leaves three for six regions.
  EXPECT_EQ(date->getValues().size(), 3u);
}

// The update killed after a flush in its midst (the attribute made, the root, a and b given their
// values): the next opening finds regions without a value and gives them theirs, as the whole
// update would have, without a second value of one time stamp.
TEST(PredefinedDateUpdate, StoppedHalfWayIsCompletedAtTheNextOpening) {
  test::TempDir dir;
  // Region d keeps its stamp here, so the expected answer depends on no clock.
  const std::string file = writeStampedRegions(dir, false);
  // The child is expected to end by the signal, reported as 128 plus its number.
  ASSERT_EQ(test::runAndKill([&] {
              const auto project = test::openProject(file);
              const PredefinedAttributeRegions predefined(project.storage);
              const auto date = predefined.getOrCreate(PredefinedAttribute::DATE);
              std::vector<std::shared_ptr<Region>> firstRegions{project.storage->getRootRegion()};
              for (const char* id : {"a", "b"}) {
                firstRegions.push_back(std::dynamic_pointer_cast<Region>(project.storage->getObject(id)));
              }
              addPredefinedValueToRegions(firstRegions, date);
              // Brings the half-done state into the file; the kill that follows gives the process
              // no chance to close it.
              project.storage->flush();
              raise(SIGKILL);
            }),
            128 + SIGKILL);
  // Only text comes back from the child process, so members, number of values, colour and any
  // early failure are put into one string.
  const std::string answer = test::answerOfChildProcess([&] {
    const auto project = test::openProject(file);
    storage::migration::StorageMigration migration(project.storage);
    if (!migration.isNeeded()) return std::string("no update needed");
    if (!migration.run()) return std::string("update failed");
    const auto date = PredefinedAttributeRegions(project.storage).find(PredefinedAttribute::DATE);
    std::map<std::string, std::vector<std::string>> members;
    for (const auto& region : project.storage->getRegions()) {
      const auto value = date->getValueOfRegion(*region, false);
      // A region still without a value appears under "(none)" and spoils the answer, instead of a
      // null value being used.
      members[value ? value->getName().toString() : "(none)"].push_back(region->getId());
    }
    std::string text;
    for (auto& entry : members) {
      std::sort(entry.second.begin(), entry.second.end());
      text += entry.first + ":";
      for (const auto& id : entry.second) text += " " + id;
      text += "; ";
    }
    // A new migration object asks once more whether work is left; the words "needed again" appear
    // only if the finished update did not count as complete.
    return text + std::to_string(date->getValues().size()) + " values, " + date->getMetaValue("Color") +
           (storage::migration::StorageMigration(project.storage).isNeeded() ? ", needed again" : "");
  });
  // The stamps of a, b and d are equal, as are those of c and e. Two values in all mean that the
  // second run reused the one made before the kill.
  EXPECT_EQ(answer, "2017-03-15 10:22:33: a b d; 2018-01-02 03:04:05: c e; 2 values, #0000ff");
}

// The update of the first opening that gives every region its "Date" value, killed at a share of
// its writes (counted first on a copy; above 1, after its closing flush): the project opens, and
// has every value or none, which the next update gives.
class PredefinedDateUpdateKilled : public testing::TestWithParam<double> {
protected:
  // Runs the update with a kill set for the given write and returns the number of writes. A
  // killBeforeWrite of 0 lets it run to its end, which the counting run relies on.
  static std::string update(const std::string& file, std::uint64_t killBeforeWrite) {
    const auto project = test::openProject(file);
    storage::hdf5::JournaledFile::killBeforeWrite(killBeforeWrite);
    storage::migration::StorageMigration migration(project.storage);
    if (!migration.isNeeded() || !migration.run()) return "no update";
    // Has to come before the count is read, so that the writes of the flush are included.
    project.storage->flush();
    return std::to_string(storage::hdf5::JournaledFile::getWriteCount());
  }
  // How many of the regions have a value of the Date attribute, and after the update that
  // follows when one is needed.
  static std::string dated(const std::string& file) {
    const auto project = test::openProject(file);
    // Looks up the attribute on each call, because it may be missing before the update and present
    // after it; without it the count is 0.
    const auto count = [&] {
      const auto date = PredefinedAttributeRegions(project.storage).find(PredefinedAttribute::DATE);
      const auto regions = project.storage->getRegions();
      return std::to_string(date ? std::count_if(regions.begin(), regions.end(),
                                                 [&](const auto& region) {
                                                   return date->getValueOfRegion(*region, false) != nullptr;
                                                 })
                                 : 0);
    };
    std::string text = count();
    storage::migration::StorageMigration migration(project.storage);
    // The answer is "0, updated 44" when the update was still needed and "44" when it was not.
    if (migration.isNeeded() && migration.run()) text += ", updated " + count();
    return text;
  }
};

TEST_P(PredefinedDateUpdateKilled, LeavesAProjectThatOpensWithEveryValueOrNone) {
  test::TempDir dir;
  test::TestProject made(dir.file("p.tvl"));
  made.spots(4, 3);
  // 4 parents with 10 children each make 4 + 40 = 44 regions.
  for (int parent = 0; parent < 4; ++parent) {
    const std::string id = "p" + std::to_string(parent);
    made.region("/Regions", id, "Parent", {0, 1});
    for (int child = 0; child < 10; ++child) made.region("/Regions/" + id, id + "c" + std::to_string(child), "Child", {1});
  }
  const std::string file = made.write();
  // The counting run changes its file, so it works on a copy and the original stays as it was for
  // the run that is killed.
  std::filesystem::copy_file(file, dir.file("count.tvl"));
  const std::string counted = test::answerOfChildProcess([&] { return update(dir.file("count.tvl"), 0); });
  const std::uint64_t writes = std::stoull(counted);
  // The flush's pieces are gathered into a few writes at its end.
  ASSERT_GT(writes, 5u) << "an update of 44 regions writes in many places";
  // At least 1, because 0 would mean no kill. With 10 writes the shares 0.0, 0.3, 0.7, 0.99 and
  // 2.0 give 1, 3, 7, 9 and 20, the last being beyond the final write.
  const auto killAt = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(GetParam() * static_cast<double>(writes)));

  ASSERT_EQ(test::runAndKill([&] { update(file, killAt); }), 128 + SIGKILL);
  // The 44 regions below the root.
  EXPECT_EQ(test::answerOfChildProcess([&] { return dated(file); }), killAt <= writes ? "0, updated 44" : "44");
}

// The shares reach from the first write to a point after the last, with 0.99 falling close to the
// end.
INSTANTIATE_TEST_SUITE_P(Writes, PredefinedDateUpdateKilled, testing::Values(0.0, 0.3, 0.7, 0.99, 2.0));

}  // namespace
}  // namespace tavri::ms
