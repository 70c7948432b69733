/*
 * Checks how tags are edited for several regions at once. A project with four tags is built, its
 * regions go to the editor, rows of the tag list are checked or unchecked, and accept or reject
 * ends the dialog. The outcome is read back through a new dictionary, so it is what was stored and
 * not what the dialog held.
 */
#include "Storage/BulkTagEditor.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "Tagging/TagList.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using Ids = std::set<std::int32_t>;

// Tags T0..T3 (ids 0-3) and two regions tagged as given.
struct BulkTagProject {
  // Declared before the storage, whose file lies in it, so the directory is removed after the
  // storage is released.
  tavri::test::TempDir dir;
  std::shared_ptr<tavri::ms::IStorage> storage =
      tavri::test::buildProject(dir.file("p.tvl"), {100.0, 200.0}, {{1.0F, 2.0F}, {3.0F, 4.0F}});
  std::vector<std::shared_ptr<tavri::ms::StorageObject>> objects;

  BulkTagProject(const std::vector<std::pair<const char*, Ids>>& regions) {
    StorageDictionary dictionary(storage);
    for (const char* name : {"T0", "T1", "T2", "T3"}) dictionary.addTag(name);
    // Stores the tag list itself. The regions' tags set below need no further save, as tagsOf
    // finds them with a new dictionary.
    dictionary.save();
    for (const auto& [name, tags] : regions) {
      objects.push_back(storage->addRegion(*storage->getRootRegion(), tavri::ms::ObjectName(name), {0}));
      // The ids are not checked against the dictionary, which lets a test give a region the
      // unknown id 9.
      dictionary.setTags(*objects.back(), tags);
    }
  }
  Ids tagsOf(std::size_t k) const { return StorageDictionary(storage).getTags(*objects.at(k)); }
};

// Finds the row by the tag id in its user data, not by its text. A null result means that the list
// has no row for the id.
QListWidgetItem* bulkTagRow(BulkTagEditor& editor, std::int32_t id) {
  auto* rows = editor.getTagList().findChild<QListWidget*>("tagList");
  for (int row = 0; row < rows->count(); ++row) {
    if (rows->item(row)->data(Qt::UserRole).toInt() == id) return rows->item(row);
  }
  return nullptr;
}

struct BulkTagCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Plays the user's part, between loading the regions and accepting.
  std::function<void(BulkTagEditor&)> change;
  // The tags expected afterwards on region a; the next field is for region b.
  Ids first;
  Ids second;
};

class BulkTagSave : public testing::TestWithParam<BulkTagCase> {};

TEST_P(BulkTagSave, ChangesOnlyWhatTheUserDecided) {
  BulkTagProject project({{"a", {1, 2}}, {"b", {2, 3}}});
  BulkTagEditor editor(nullptr);
  editor.setObjects(project.objects);
  // Tag 2 is on both regions and so checked, 0 is on neither and so unchecked. Tags 1 and 3 are on
  // one region each and show as partly checked.
  EXPECT_EQ(editor.getTagList().getCheckedTags(), (Ids{2}));
  EXPECT_EQ(editor.getTagList().getUncheckedTags(), (Ids{0}));
  EXPECT_EQ(bulkTagRow(editor, 1)->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(bulkTagRow(editor, 3)->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(editor.findChild<QLabel*>("objectsLabel")->text(), "a, b");
  GetParam().change(editor);
  editor.accept();
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_EQ(project.tagsOf(0), GetParam().first);
  EXPECT_EQ(project.tagsOf(1), GetParam().second);
}

// A row left partly checked changes no region. Checking 1 adds it to b, giving 1, 2, 3, while the
// untouched 3 stays with b alone; unchecking 2 takes it from both and leaves 1 and 3.
INSTANTIATE_TEST_SUITE_P(
    Tagging, BulkTagSave,
    testing::Values(BulkTagCase{"Unchanged", [](BulkTagEditor&) {}, {1, 2}, {2, 3}},
                    BulkTagCase{"CheckingAMixedTagGivesItToAll",
                                [](BulkTagEditor& e) { bulkTagRow(e, 1)->setCheckState(Qt::Checked); },
                                {1, 2},
                                {1, 2, 3}},
                    BulkTagCase{"UncheckingTakesItFromAll",
                                [](BulkTagEditor& e) { bulkTagRow(e, 2)->setCheckState(Qt::Unchecked); },
                                {1},
                                {3}},
                    BulkTagCase{"CheckingAFreeTag",
                                [](BulkTagEditor& e) { bulkTagRow(e, 0)->setCheckState(Qt::Checked); },
                                {0, 1, 2},
                                {0, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BulkTagEditor, KeepsUnknownIdsAddsNewTagsAndWritesNothingOnCancel) {
  BulkTagProject project({{"first region name", {9}}, {"second region name", {}}, {"third", {0}}});
  {
    BulkTagEditor editor(nullptr);
    editor.setObjects(project.objects);
    // "first region name, second region name, third" cut to 40 characters.
    EXPECT_EQ(editor.findChild<QLabel*>("objectsLabel")->text(), "first region name, second region name, t...");
    // Tag 9 is not in the dictionary, so the list has no row for it, although the first region
    // carries it.
    EXPECT_EQ(bulkTagRow(editor, 9), nullptr);
    // The button adds a new tag, already checked; rejecting has to drop both the tag and its use.
    QTest::mouseClick(editor.getTagList().findChild<QToolButton*>("editButton"), Qt::LeftButton);
    editor.reject();
  }
  EXPECT_EQ(project.tagsOf(0), (Ids{9}));
  EXPECT_EQ(project.tagsOf(1), (Ids{}));
  EXPECT_EQ(StorageDictionary(project.storage).getTags().size(), 4u) << "the new tag went with the dialog";

  BulkTagEditor editor(nullptr);
  editor.setObjects(project.objects);
  QTest::mouseClick(editor.getTagList().findChild<QToolButton*>("editButton"), Qt::LeftButton);
  editor.accept();
  // The new tag gets id 4, the next after T3, and goes to all three regions. The 9 survives
  // although the user could not see it.
  EXPECT_EQ(project.tagsOf(0), (Ids{4, 9}));
  EXPECT_EQ(project.tagsOf(1), (Ids{4}));
  EXPECT_EQ(project.tagsOf(2), (Ids{0, 4}));
  StorageDictionary stored(project.storage);
  ASSERT_EQ(stored.getTags().size(), 5u);
  EXPECT_EQ(stored.getTags().back().getName(), "New");
}

}  // namespace
