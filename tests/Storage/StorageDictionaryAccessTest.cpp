/*
 * Checks how a project's tag dictionary is loaded when its stored text is sound, unreadable or has
 * no storage behind it, and how the tags of one object are read. An unreadable dictionary is
 * replaced by an empty one that can be used but does not reach the storage when saved. The user is
 * told through a message box, which ScriptedPrompts answers and records.
 */
#include "Storage/StorageDictionaryAccess.h"

#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/MetaInformation.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/Storage/StoredObjectsFixture.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::IsEmpty;
using testing::StartsWith;

class StorageDictionaryAccess : public tavri::test::StoredObjectsFixture {
protected:
  // Writes the raw text past StorageDictionary, so that it can be something the class cannot
  // parse. The present meta information is read first and written back with one key changed, which
  // keeps its other values.
  void storeDictionaryText(const std::string& text) {
    auto metaInformation = storage_->getGlobalMetaInformation();
    metaInformation.setValue("TagDictionary", text);
    storage_->setGlobalMetaInformation(metaInformation);
  }
};

TEST_F(StorageDictionaryAccess, ReadsTheStoredDictionary) {
  {
    StorageDictionary stored(storage_);
    stored.addTag("Tumour");
    stored.save();
  }
  tavri::test::ScriptedPrompts prompts;
  const auto dictionary = loadStorageDictionary(storage_, nullptr);
  ASSERT_TRUE(dictionary);
  EXPECT_EQ(dictionary->getFilter(0).getName(), "Tumour");
  EXPECT_THAT(prompts.boxes(), IsEmpty());
  // Without a storage the result is null, so callers must check it.
  EXPECT_EQ(loadStorageDictionary(nullptr, nullptr), nullptr);
}

TEST_F(StorageDictionaryAccess, AnUnreadableDictionaryIsReportedOnceAndNeverSavedOver) {
  storeDictionaryText("not a dictionary");
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  const auto dictionary = loadStorageDictionary(storage_, nullptr);
  ASSERT_TRUE(dictionary);
  EXPECT_TRUE(dictionary->getTags().empty());
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_THAT(prompts.boxes()[0].text.toStdString(), StartsWith("The tag dictionary of this project cannot be read: "));

  dictionary->addTag("New");
  dictionary->save();
  EXPECT_EQ(storage_->getGlobalMetaInformation().getValue("TagDictionary"), "not a dictionary");
  // No second answer is queued: this load of the same storage must stay silent.
  loadStorageDictionary(storage_, nullptr);
  EXPECT_EQ(prompts.boxes().size(), 1u) << "every chooser of a window reads it: the user hears of it once";
}

TEST_F(StorageDictionaryAccess, UnreadableTagsOfAnObjectCountAsNone) {
  const auto range = addMzRange("Peaks");
  // One bad entry voids the whole list: "1,x" gives no tags, not {1}.
  range->setMetaValue("Tags", "1,x");
  StorageDictionary dictionary(storage_);
  EXPECT_TRUE(getTagsOrNone(dictionary, *range).empty());
  range->setMetaValue("Tags", "1,3");
  EXPECT_EQ(getTagsOrNone(dictionary, *range), (std::set<std::int32_t>{1, 3}));
}

}  // namespace
