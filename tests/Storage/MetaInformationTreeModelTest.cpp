/*
 * Checks the tree model that turns flat, slash-separated meta information keys into groups and
 * key/value rows. Tests find rows by text, edit them through setData or the user-key methods, and
 * compare the resulting record. Edits collect in the model, and applyToObject carries them to the
 * stored object, if there is one. A Qt model tester watches the model in each test for
 * inconsistent signals and indexes.
 */
#include "Storage/MetaInformationTreeModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/Storage/StoredObjectsFixture.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using tavri::ms::MetaInformation;
using testing::ElementsAre;
using testing::IsEmpty;

// Compared for equality, so a cell that gains a further flag, such as dragging, fails the tests as
// well.
const Qt::ItemFlags kMetaTreeEditable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;

MetaInformation metaTreeRecord(std::map<std::string, std::string> values) { return MetaInformation(std::move(values)); }

/// The display texts of the rows below the parent, column 0.
std::vector<std::string> metaTreeRows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex()) {
  std::vector<std::string> rows;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    rows.push_back(model.index(row, 0, parent).data().toString().toStdString());
  }
  return rows;
}

/// The index of the row with that text below the parent (column 0, or the given column).
QModelIndex metaTreeFind(const QAbstractItemModel& model, const std::string& text, const QModelIndex& parent = QModelIndex(),
                         int column = 0) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    // The text is matched in column 0 whatever column is asked for; the column only chooses which
    // cell of the matching row is returned.
    if (model.index(row, 0, parent).data().toString().toStdString() == text) return model.index(row, column, parent);
  }
  // An invalid index also stands for the top level, so a nested lookup whose parent was not found
  // searches the top-level rows instead.
  return QModelIndex();
}

TEST(MetaInformationTreeModel, ShowsGroupsBeforeKeysAndLetsOnlyUserKeysBeEdited) {
  MetaInformationTreeModel model(
      metaTreeRecord({{"Tool/Name", "Segmentation"}, {"User/Comments", "mine"}, {"Comments", "top"},
                      {"User/A/B", "deep"}}),
      nullptr);
  // In Fatal mode the tester ends the process at the first inconsistency, so the model must signal
  // its changes correctly for the test to finish at all.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

  // Groups come first although "Comments" sorts before "Tool" and "User". The same rule puts the
  // group A before the key Comments below User.
  EXPECT_THAT(metaTreeRows(model), ElementsAre("Tool", "User", "Comments"));
  const QModelIndex user = metaTreeFind(model, "User");
  EXPECT_THAT(metaTreeRows(model, user), ElementsAre("A", "Comments"));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Key");
  // Asked with the vertical orientation on purpose: the column titles come back for it as well.
  EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), "Value");

  const QModelIndex comments = metaTreeFind(model, "Comments", user);
  EXPECT_EQ(comments.parent(), user);
  EXPECT_EQ(model.flags(comments), kMetaTreeEditable);
  EXPECT_EQ(model.flags(metaTreeFind(model, "Comments", user, 1)), kMetaTreeEditable);
  EXPECT_EQ(metaTreeFind(model, "Comments", user, 1).data().toString(), "mine");
  // A group row is enabled, but it can be neither selected nor edited.
  EXPECT_EQ(model.flags(user), Qt::ItemIsEnabled);
  EXPECT_EQ(model.flags(metaTreeFind(model, "Comments")), Qt::NoItemFlags);
  EXPECT_EQ(model.flags(metaTreeFind(model, "Name", metaTreeFind(model, "Tool"))), Qt::NoItemFlags);
  const QModelIndex deep = metaTreeFind(model, "B", metaTreeFind(model, "A", user));
  EXPECT_EQ(deep.data().toString(), "B");
  // "User/A/B" lies in a group below User. Only keys directly below User can be edited.
  EXPECT_EQ(model.flags(deep), Qt::NoItemFlags);
  // Only the display role is served: an editor opens empty.
  EXPECT_FALSE(comments.data(Qt::EditRole).isValid());
}

// One edit of the key "User/x" with value "1". Column 0 renames the key and column 1 changes the
// value; after is the complete record expected, also when the edit is refused.
struct MetaTreeEditCase {
  const char* name;
  int column;
  const char* text;
  bool accepted;
  const char* box;  // "" when no box comes up
  std::map<std::string, std::string> after;
};

class MetaInformationTreeModelEdits : public testing::TestWithParam<MetaTreeEditCase> {};

TEST_P(MetaInformationTreeModelEdits, RefuseEmptyTextsSlashesInKeysAndTakenNames) {
  const auto& edit = GetParam();
  MetaInformationTreeModel model(metaTreeRecord({{"User/x", "1"}, {"User/taken", "2"}}), nullptr);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QModelIndex x = metaTreeFind(model, "x", metaTreeFind(model, "User"), edit.column);
  tavri::test::ScriptedPrompts prompts;
  // An answer is scripted only for the cases that expect a box, so a silent refusal has none
  // waiting.
  if (!std::string(edit.box).empty()) prompts.answer(QMessageBox::Ok);
  // setData is called without a role and so uses its default, Qt::EditRole, as an item delegate
  // would.
  EXPECT_EQ(model.setData(x, QString(edit.text)), edit.accepted);
  if (std::string(edit.box).empty()) {
    EXPECT_THAT(prompts.boxes(), IsEmpty());
  } else {
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Error");
    EXPECT_EQ(prompts.boxes()[0].text, edit.box);
  }
  EXPECT_EQ(model.getMetaInformation().getValues(), edit.after);
}

// A slash is fine in a value but not in a key, where it would start a new group. Names already in
// use are refused without a box, and that includes the key's own name: renaming x to x returns
// false.
INSTANTIATE_TEST_SUITE_P(
    MetaTree, MetaInformationTreeModelEdits,
    testing::Values(
        MetaTreeEditCase{"valueWithSlash", 1, "a/b", true, "", {{"User/x", "a/b"}, {"User/taken", "2"}}},
        MetaTreeEditCase{"rename", 0, "y", true, "", {{"User/y", "1"}, {"User/taken", "2"}}},
        MetaTreeEditCase{"keyWithSlash", 0, "a/b", false, "Key may not contain \"/\" characters",
                         {{"User/x", "1"}, {"User/taken", "2"}}},
        MetaTreeEditCase{"emptyKey", 0, "", false, "Keys and values may not be empty",
                         {{"User/x", "1"}, {"User/taken", "2"}}},
        MetaTreeEditCase{"emptyValue", 1, "", false, "Keys and values may not be empty",
                         {{"User/x", "1"}, {"User/taken", "2"}}},
        MetaTreeEditCase{"takenName", 0, "taken", false, "", {{"User/x", "1"}, {"User/taken", "2"}}},
        MetaTreeEditCase{"ownName", 0, "x", false, "", {{"User/x", "1"}, {"User/taken", "2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MetaInformationTreeModel, AddsTheUserGroupWithTheFirstKeyAndRemembersRemovedKeys) {
  MetaInformationTreeModel model(metaTreeRecord({{"Tool/Name", "Import"}}), nullptr);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.flags(metaTreeFind(model, "Name", metaTreeFind(model, "Tool"))), Qt::NoItemFlags);
  // Adding and removing a user key each reset the whole model, hence the count of 2 below. A reset
  // invalidates earlier indexes, so the test looks its rows up again after each step.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  EXPECT_FALSE(model.hasUserKey("New Key 0"));
  model.addUserValue("New Key 0", "New Value");
  EXPECT_TRUE(model.hasUserKey("New Key 0"));
  EXPECT_THAT(metaTreeRows(model), ElementsAre("Tool", "User"));
  EXPECT_EQ(model.flags(metaTreeFind(model, "New Key 0", metaTreeFind(model, "User"))), kMetaTreeEditable);
  model.removeUserKey("New Key 0");
  EXPECT_EQ(resets.count(), 2);
  // The User group exists only while it has a key, so it goes with the last one.
  EXPECT_THAT(metaTreeRows(model), ElementsAre("Tool"));
  // Removed keys are remembered with their full path, while the methods above take the name below
  // User.
  EXPECT_THAT(model.getRemovedKeys(), ElementsAre("User/New Key 0"));
  // Over a bare record nothing is written anywhere.
  model.applyToObject();
  EXPECT_EQ(model.getMetaInformation().getValues().size(), 1u);
}

class MetaInformationTreeModelOnObject : public tavri::test::StoredObjectsFixture {};

TEST_F(MetaInformationTreeModelOnObject, RenameRemovesTheOldKeyFromTheObjectThenWritesTheRecord) {
  const auto range = addMzRange("Peaks");
  range->setMetaValue("User/x", "kept value");
  range->setMetaValue("User/other", "untouched");
  // Built over a stored object instead of a bare record, which gives applyToObject something to
  // write to.
  MetaInformationTreeModel model(std::static_pointer_cast<tavri::ms::StorageObject>(range), nullptr);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_TRUE(model.setData(metaTreeFind(model, "x", metaTreeFind(model, "User")), QString("y")));
  EXPECT_EQ(range->getMetaValue("User/x"), "kept value") << "nothing is written before applying";

  model.applyToObject();
  // Read through the storage as well as through the object, so the change must have reached both.
  const auto stored = storage_->getMetaInformation(*range).getValues();
  // The value must not end up under both names: the record holds just the new key, and the old one
  // has to be removed from the object separately.
  EXPECT_EQ(stored.count("User/x"), 0u);
  EXPECT_EQ(stored.at("User/y"), "kept value");
  EXPECT_EQ(stored.at("User/other"), "untouched");
  EXPECT_EQ(range->getMetaValue("User/y"), "kept value");
}

}  // namespace
