/*
 * Checks how a tag dictionary is kept in a project: the whole dictionary as one archive text in
 * the global meta information, and the tags of an object as a list of ids in that object's own
 * meta information. Constructing a dictionary loads the stored text, and changes stay in memory
 * until it is saved. The tests compare the stored text itself, count signals to show when nothing
 * is written, and kill a process to see what reaches the disk. Damaged texts must surface as
 * exceptions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <csignal>
#include <string>

#include "tavri/ms/Region.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::utils::tagging {
namespace {

using ms::storage::hdf5::Hdf5Path;
using testing::ElementsAre;

// The members are initialised in this order and each needs the one before it. storage_ is a second
// owner of the project's storage, so a test that wants the project closed has to let go of both.
class ProjectDictionary : public testing::Test {
protected:
  test::TempDir dir_;
  std::string fileName_ = test::TestProject(dir_.file("p.tvl")).region("/Regions", "r", "R", {0}).write();
  test::OpenedProject project_ = test::openProject(fileName_);
  std::shared_ptr<ms::IStorage> storage_ = project_.storage;
};

TEST_F(ProjectDictionary, SavesTheVersion14ArchiveAndLoadsItBack) {
  {
    // The scope ends the dictionary's life before the stored text is compared, so only what save()
    // wrote counts.
    StorageDictionary dictionary(storage_);
    EXPECT_EQ(dictionary.getNextId(), 0);
    // The reference is used again after another tag has been added, so adding tags must not move
    // the existing ones.
    const TagFilter& a = dictionary.addTag("A");
    dictionary.addTag("B");
    // Tags and filters draw ids from one counter: A gets 0, B gets 1 and F gets 2. The next free
    // id, 3, is the last number of the archive.
    dictionary.addRuleFilter("F").addRule(MATCHES, a);
    dictionary.save();
  }
  // The example of the file format, token for token (the archive ends with a line feed).
  const std::string expected =
      "22 serialization::archive 14 0 0 0 0 2 0 0 0 0 0 1 A 0 1 B 1 0 0 1 0 0 0 1 F 2 0 0 1 0 0 0 0 0 0 3\n";
  EXPECT_EQ(storage_->getGlobalMetaInformation().getValue("TagDictionary"), expected);
  EXPECT_EQ(project_.file->getTag(Hdf5Path("/"), "TagDictionary"), expected);

  // Back from the file, in a project opened anew.
  project_ = test::OpenedProject();
  storage_.reset();
  auto reopened = test::openProject(fileName_);
  StorageDictionary back(reopened.storage);
  EXPECT_EQ(back.getNextId(), 3);
  ASSERT_EQ(back.getTags().size(), 2u);
  EXPECT_EQ(back.getTags().back().getName(), "B");
  ASSERT_EQ(back.getRuleFilters().size(), 1u);
  const RuleFilter& f = back.getRuleFilters().front();
  EXPECT_EQ(f.getId(), 2);
  EXPECT_EQ(f.getMode(), ALL_RULES);
  EXPECT_EQ(f.getRuleFilter(0).getName(), "A");
  // The filter's single rule asks for tag A, whose id is 0, so a set holding just 0 satisfies all
  // rules.
  EXPECT_TRUE(f.matches({0}));
  EXPECT_EQ(back.addTag("C").getId(), 3) << "ids of the saved dictionary are not given out again";
}

TEST_F(ProjectDictionary, WritesNothingWhenUnchanged) {
  StorageDictionary dictionary(storage_);
  dictionary.addTag("A");
  test::SignalLog signals(*storage_);
  dictionary.save();
  dictionary.save();
  // Two saves but one entry: the second finds the text equal to the stored one and skips the
  // write.
  EXPECT_THAT(signals.entries(), ElementsAre("global"));
  // Loading and saving without a change must reproduce the stored text exactly, otherwise merely
  // opening a dictionary would modify the project.
  StorageDictionary same(storage_);
  same.save();
  EXPECT_THAT(signals.entries(), ElementsAre("global"));
  // A dictionary without a storage works in memory only. Saving it does nothing and keeps its
  // tags.
  StorageDictionary withoutStorage(nullptr);
  withoutStorage.addTag("x");
  withoutStorage.save();
  EXPECT_EQ(withoutStorage.getTags().size(), 1u);
}

// What a process killed right after saving leaves: a saved dictionary; an unflushed one is lost
// whole and the project opens as it was.
TEST(ProjectDictionaryKill, ASavedDictionaryOutlivesAKillAndAnUnflushedOneLeavesTheProjectAsItWas) {
  test::TempDir dir;
  for (const bool flushed : {true, false}) {
    const std::string file =
        test::TestProject(dir.file(flushed ? "saved.tvl" : "unflushed.tvl")).region("/Regions", "r", "R", {0}).write();
    // Open when the kill comes: a closed project would have flushed on the way.
    test::OpenedProject project;
    const int code = test::runAndKill([&] {
      project = test::openProject(file);
      StorageDictionary dictionary(project.storage);
      dictionary.addTag("Project 1");
      if (flushed) {
        dictionary.save();
      } else {
        EXPECT_TRUE(dictionary.saveUnflushed());
        EXPECT_FALSE(dictionary.saveUnflushed()) << "an unchanged text writes nothing";
      }
    });
    // 128 plus the signal number is the usual exit code for death by a signal. It proves that the
    // process was killed and did not end normally, which could have flushed the file.
    ASSERT_EQ(code, 128 + SIGKILL);
    // Reading happens in a process of its own, which shares no state with the killed one and sees
    // just what the file holds.
    const std::string tags = test::answerOfChildProcess([&] {
      const auto reopened = test::openProject(file);
      const StorageDictionary dictionary(reopened.storage);
      std::string names;
      for (const auto& tag : dictionary.getTags()) names += tag.getName() + ";";
      return names;
    });
    EXPECT_EQ(tags, flushed ? "Project 1;" : "") << (flushed ? "saved" : "unflushed");
  }
}

TEST_F(ProjectDictionary, FailsToLoadAStoredTextThatIsNoArchive) {
  auto meta = storage_->getGlobalMetaInformation();
  // The text begins like a proper archive but stops early, so the loader runs out of input. The
  // exception leaves the constructor and no half-loaded dictionary results.
  meta.setValue("TagDictionary", "22 serialization::archive 14 0 0 0 0 5");
  storage_->setGlobalMetaInformation(meta);
  EXPECT_THAT([&] { StorageDictionary{storage_}; },
              testing::ThrowsMessage<std::exception>(testing::StrEq("input stream error")));
}

TEST_F(ProjectDictionary, KeepsObjectTagsAsAscendingIds) {
  const auto region = storage_->getObject("r");
  const StorageDictionary dictionary(storage_);
  EXPECT_TRUE(dictionary.getTags(*region).empty());
  test::SignalLog signals(*storage_);
  // Ids are ordered as numbers: 12 comes last, although as text it would sort before 3.
  dictionary.setTags(*region, {12, 3, 7});
  EXPECT_EQ(project_.file->getTag(Hdf5Path("/Regions/r"), "Tags"), "3,7,12");
  EXPECT_EQ(dictionary.getTags(*region), (std::set<std::int32_t>{3, 7, 12}));
  dictionary.setTags(*region, {3, 7, 12});
  EXPECT_EQ(signals.entries().size(), 1u) << "an unchanged value is not written again";
  // An empty set removes the tag instead of storing an empty text, so an object without tags looks
  // the same as one that never had any.
  dictionary.setTags(*region, {});
  EXPECT_FALSE(project_.file->hasTag(Hdf5Path("/Regions/r"), "Tags"));
  EXPECT_FALSE(region->hasMetaValue("Tags"));
  dictionary.setTags(*region, {});
  EXPECT_EQ(signals.entries().size(), 2u) << "nothing to remove: nothing written";

  ms::MetaInformation record;
  // This variant edits a record in memory and needs no object. Negative ids are accepted and sort
  // first.
  dictionary.setTagsInMetaInformation(record, {5, -1});
  EXPECT_EQ(record.getValue("Tags"), "-1,5");
  dictionary.setTagsInMetaInformation(record, {});
  EXPECT_FALSE(record.hasValue("Tags"));
}

// The base fixture is already a testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ProjectDictionaryBadTags : public ProjectDictionary, public testing::WithParamInterface<std::string> {};

TEST_P(ProjectDictionaryBadTags, FailToConvert) {
  const auto region = storage_->getObject("r");
  // Written as a plain meta value, because setTags takes numbers and could not produce such a
  // text.
  region->setMetaValue("Tags", GetParam());
  EXPECT_THAT([&] { StorageDictionary(storage_).getTags(*region); },
              testing::ThrowsMessage<boost::bad_lexical_cast>(
                  testing::StrEq("bad lexical cast: source type value could not be interpreted as target")));
}

// The first two leave an empty piece between or after the commas. Blanks are not skipped in the
// conversion, and "1.5" is no integer.
INSTANTIATE_TEST_SUITE_P(StorageDictionary, ProjectDictionaryBadTags,
                         testing::Values("1,,2", "1,", " 1", "1 ", "a", "1.5"));

}  // namespace
}  // namespace tavri::utils::tagging
