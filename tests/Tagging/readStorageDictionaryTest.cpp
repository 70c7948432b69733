/*
 * Checks how a project's tag dictionary is loaded from its global meta information. Each case
 * builds a small project, optionally stores a text under the TagDictionary key, and then reads the
 * dictionary back, comparing the tag count and the message boxes raised. A dictionary comes back
 * in every case, also when the text is unreadable.
 */
#include "Tagging/readStorageDictionary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ModalBoxAnswerer.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

struct ReadStorageDictionaryCase {
  const char* name;
  const char* stored;  // null: no stored dictionary
  std::size_t tags;
  const char* box;     // null: no box
};

class ReadStorageDictionary : public testing::TestWithParam<ReadStorageDictionaryCase> {};

// An unreadable stored dictionary is reported once and never overwritten by the stand-in.
TEST_P(ReadStorageDictionary, LoadsOrReportsAndNeverSavesOverTheStoredText) {
  const auto& param = GetParam();
  tavri::test::TempDir dir;
  auto storage = tavri::test::buildProject(dir.file("p.tvl"), {100.0, 200.0}, {{1.0F, 2.0F}});
  // With a null text the key is not set at all, which differs from storing an empty text.
  if (param.stored) {
    auto meta = storage->getGlobalMetaInformation();
    meta.setValue("TagDictionary", param.stored);
    storage->setGlobalMetaInformation(meta);
  }
  // Must exist before the call, so that a box raised while reading is answered and recorded.
  tavri::test::ModalBoxAnswerer answerer;
  auto dictionary = readStorageDictionary(storage, nullptr);
  ASSERT_TRUE(dictionary);
  EXPECT_EQ(dictionary->getTags().size(), param.tags);
  if (param.box) {
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, param.box);
    // The added tag makes the dictionary differ from the stored text, so a save that did write
    // would show in the comparison below.
    dictionary->addTag("X");
    dictionary->save();
    EXPECT_EQ(storage->getGlobalMetaInformation().getValue("TagDictionary"), param.stored);
  } else {
    EXPECT_TRUE(answerer.boxes().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tagging, ReadStorageDictionary,
    testing::Values(
        ReadStorageDictionaryCase{"NoneStored", nullptr, 0, nullptr},
        ReadStorageDictionaryCase{"Readable", "22 serialization::archive 14 0 0 0 0 1 0 0 0 0 0 1 A 0 0 0 0 0 1\n", 1,
                                  nullptr},
        ReadStorageDictionaryCase{"Broken", "22 serialization::archive 14 0 0 0 0 5", 0,
                                  "The tag dictionary of this project cannot be read: input stream error"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
