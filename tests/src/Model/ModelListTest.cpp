/*
 * Checks how a model list saves and restores its members, tracks the current one, removes and
 * swaps them, and groups its signals into bulk changes. A small member class supplies one value to
 * save and a count of its updates. Lists get a null model and parent, so no project is needed, and
 * state passes between them through a MetaInformation object. Signal spies are created after the
 * setup steps whose signals must not count.
 */
#include "src/Model/ModelList.h"

#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/MetaInformation.h"

namespace {

// A member that keeps one value and counts its updates.
class ModelListTestMember : public ModelsBase {
public:
  ModelListTestMember(const std::string& name, TavriLabModel* model, QObject* parent)
      : ModelsBase(name, model, parent) {}
  // Writes into a group of the member's own name inside the group the caller has entered, which
  // gives keys such as "Regions/00000/Value". Entering and leaving must stay paired, or the next
  // member would be nested in this one.
  void saveState(tavri::ms::MetaInformation& state) override {
    state.enterGroup(getName());
    state.setValue("Value", value);
    state.leaveGroup();
  }
  // Has to use the same group and key as saveState, or the value is not found again.
  void restoreState(tavri::ms::MetaInformation& state) override {
    state.enterGroup(getName());
    value = state.getValue("Value");
    state.leaveGroup();
  }
  void clear() override { value.clear(); }
  // Returns whatever the test put into changes, so a test decides what updateAll sees, while
  // updates shows that the member was asked at all.
  bool update() override {
    ++updates;
    return changes;
  }
  std::string value;
  bool changes = false;
  int updates = 0;
};

using ModelListTestList = ModelList<ModelListTestMember>;

std::vector<std::string> modelListTestValues(const ModelListTestList& list) {
  std::vector<std::string> values;
  for (std::size_t i = 0; i < list.size(); ++i) values.push_back(list.at(static_cast<int>(i))->value);
  return values;
}

TEST(ModelList, SavesMembersInNumberedGroupsWithTheCurrentIndex) {
  ModelListTestList list("Regions", nullptr, nullptr);
  list.add()->value = "a";
  list.add()->value = "b";
  list.setCurrentIndex(1);
  tavri::ms::MetaInformation state;
  list.saveState(state);
  // The order is checked too: numbered groups first, then the current index, which is stored as
  // text.
  EXPECT_THAT(state.getValues(), testing::ElementsAre(testing::Pair("Regions/00000/Value", "a"),
                                                      testing::Pair("Regions/00001/Value", "b"),
                                                      testing::Pair("Regions/CurrentIdx", "1")));
  EXPECT_EQ(list.at(1)->getName(), "00001");

  // Must carry the same name as the saved list, because the name is the group the values are
  // stored under.
  ModelListTestList restored("Regions", nullptr, nullptr);
  restored.restoreState(state);
  EXPECT_THAT(modelListTestValues(restored), testing::ElementsAre("a", "b"));
  EXPECT_EQ(restored.getCurrent(), restored.at(1));
}

TEST(ModelList, EmptyListWritesNothingAndRestoresEmpty) {
  ModelListTestList list("Spectra", nullptr, nullptr);
  tavri::ms::MetaInformation state;
  list.saveState(state);
  // Not even a current index is written for an empty list, so the restore below has to cope with a
  // state that lacks the group.
  EXPECT_TRUE(state.getValues().empty());
  list.restoreState(state);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.getCurrent(), nullptr);
}

TEST(ModelList, WithoutCurrentIndexTheLastMemberBecomesCurrent) {
  tavri::ms::MetaInformation state({{"L/00000/Value", "x"}, {"L/00001/Value", "y"}});
  ModelListTestList list("L", nullptr, nullptr);
  list.restoreState(state);
  EXPECT_EQ(list.getCurrent(), list.at(1));
}

// Restoring five entries stays outside a bulk change; six get one pair of their own.
class ModelListBulkRestore : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ModelListBulkRestore, CountsBulkPairs) {
  const auto [entries, pairs] = GetParam();
  tavri::ms::MetaInformation::Values values;
  // The fixed "L/0000" prefix gives five-digit names for i below 10 only.
  for (int i = 0; i < entries; ++i) values["L/0000" + std::to_string(i) + "/Value"] = std::to_string(i);
  tavri::ms::MetaInformation state(values);
  ModelListTestList list("L", nullptr, nullptr);
  list.add();  // the preceding clear announces its own pair
  // Created after add(), so the member added there is not part of the added count.
  QSignalSpy begins(&list, &ModelListBase::beginBulkChangeSignal);
  QSignalSpy ends(&list, &ModelListBase::endBulkChangeSignal);
  QSignalSpy added(&list, &ModelListBase::added);
  list.restoreState(state);
  // One pair comes from clearing the old member; (6, 1) therefore expects 2 and (5, 0) expects 1.
  EXPECT_EQ(begins.count(), 1 + pairs);
  EXPECT_EQ(ends.count(), 1 + pairs);
  EXPECT_EQ(added.count(), entries);
  // The member added beforehand is gone, or the size would be one higher.
  EXPECT_EQ(list.size(), static_cast<std::size_t>(entries));
}

// Five and six lie on either side of the size at which restoring opens a bulk change.
INSTANTIATE_TEST_SUITE_P(Entries, ModelListBulkRestore, testing::Values(std::make_pair(5, 0), std::make_pair(6, 1)));

TEST(ModelList, RestoreWithoutRecreatingFillsExistingMembersInOrder) {
  tavri::ms::MetaInformation state({{"L/00000/Value", "x"}, {"L/00001/Value", "y"}, {"L/00002/Value", "z"}});
  ModelListTestList list("L", nullptr, nullptr);
  auto* first = list.add();
  auto* second = list.add();
  // With false the two members are kept and filled, so the pointers first and second stay valid;
  // the third entry, "z", finds no member and is left out.
  list.restoreState(state, false);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(first->value, "x");
  EXPECT_EQ(second->value, "y");
}

TEST(ModelList, RemovingTheCurrentMemberMovesCurrent) {
  ModelListTestList list("L", nullptr, nullptr);
  list.add()->value = "first";
  list.add()->value = "second";
  list.setCurrentIndex(0);
  // Created after setCurrentIndex, so it counts just the changes that removal causes.
  QSignalSpy current(&list, &ModelListBase::currentChanged);
  list.removeAt(0);
  // The member that moves up into the removed position becomes current.
  EXPECT_EQ(list.getCurrent(), list.at(0));
  EXPECT_EQ(list.at(0)->value, "second");
  list.removeAt(0);
  EXPECT_EQ(list.getCurrent(), nullptr);
  // One change to "second" and one to no member.
  EXPECT_EQ(current.count(), 2);
  // Removing from an empty list or at a negative index is ignored.
  list.removeAt(0);
  list.removeAt(-1);
  EXPECT_TRUE(list.isEmpty());
}

TEST(ModelList, RemovedMembersAreDeleted) {
  ModelListTestList list("L", nullptr, nullptr);
  auto* member = list.add();
  QSignalSpy destroyed(member, &QObject::destroyed);
  list.remove(member);
  // Checked without running an event loop, so the member must be deleted within remove(), not
  // later.
  EXPECT_EQ(destroyed.count(), 1);
}

TEST(ModelList, SwapsOnlyTwoDifferentValidPositions) {
  ModelListTestList list("L", nullptr, nullptr);
  for (const char* value : {"a", "b", "c"}) list.add()->value = value;
  list.setCurrentIndex(0);
  QSignalSpy swapped(&list, &ModelListBase::swapped);
  // Equal positions, a negative one, and 3, which is one past the last of three members.
  for (const auto& [first, second] : std::vector<std::pair<int, int>>{{2, 2}, {-1, 0}, {0, 3}}) {
    list.swap(first, second);
  }
  EXPECT_EQ(swapped.count(), 0);
  list.swap(0, 2);
  EXPECT_EQ(swapped.count(), 1);
  EXPECT_THAT(modelListTestValues(list), testing::ElementsAre("c", "b", "a"));
  // The current member stays the same object: "a" moves from position 0 to 2 and is still current.
  EXPECT_EQ(list.getCurrentModel()->value, "a");
}

TEST(ModelList, AtRefusesBadIndexes) {
  ModelListTestList list("L", nullptr, nullptr);
  list.add();
  // With one member, 0 is the sole valid index; these are its neighbours on both sides.
  for (int index : {-1, 1}) {
    EXPECT_THAT([&] { list.at(index); },
                testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("ModelList index out of bounds")));
  }
}

TEST(ModelList, UpdateAllAsksEveryMember) {
  ModelListTestList list("L", nullptr, nullptr);
  auto* first = list.add();
  auto* second = list.add();
  first->changes = true;
  EXPECT_TRUE(list.updateAll());
  // The first member has already answered true, yet the second is asked as well: the result must
  // not cut the loop short.
  EXPECT_EQ(second->updates, 1);
  first->changes = false;
  EXPECT_FALSE(list.updateAll());
}

TEST(ModelList, NestedBulkChangesSignalOnce) {
  ModelListTestList list("L", nullptr, nullptr);
  QSignalSpy begins(&list, &ModelListBase::beginBulkChangeSignal);
  QSignalSpy ends(&list, &ModelListBase::endBulkChangeSignal);
  list.beginBulkChange();
  list.beginBulkChange();
  // Closes the inner level only. The list stays in its bulk change until as many ends as begins
  // have come, and signals at the outermost pair.
  list.endBulkChange();
  EXPECT_TRUE(list.isInBulkChange());
  list.endBulkChange();
  EXPECT_FALSE(list.isInBulkChange());
  EXPECT_EQ(begins.count(), 1);
  EXPECT_EQ(ends.count(), 1);
}

}  // namespace
