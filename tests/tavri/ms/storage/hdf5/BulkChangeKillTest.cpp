#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

// A paste of attribute values into many regions is one bulk change: every region leaves its old
// value (removed once it carries no region) for a new one. A process killed at any point keeps
// either all the old values or, once the change closed, all the new ones; never a mix.

namespace tavri::ms::storage::hdf5 {
namespace {

constexpr int kBulkChangeKillRegions = 12;

std::string bulkChangeKillRegionName(int i) { return "r" + std::to_string(i); }

std::shared_ptr<AttributeRegion> bulkChangeKillGrade(IStorage& storage) {
  for (const auto& attribute : storage.getAttributeRegions()) {
    if (attribute->getName().toString() == "Grade") return attribute;
  }
  return nullptr;
}

// Regions r0 … r11 below the root, each with its own value "old <i>" of "Grade"; flushed and closed.
std::string bulkChangeKillProject(const std::string& fileName) {
  const std::string file = test::TestProject(fileName).spots(4, 3).write();
  const auto project = test::openProject(file);
  auto& storage = *project.storage;
  const auto grade = storage.addAttributeRegion(ObjectName("Grade"), 0);
  grade->clearFlag(INHERITABLE);
  const auto root = storage.getRootRegion();
  for (int i = 0; i < kBulkChangeKillRegions; ++i) {
    const auto region = root->createSubRegion(bulkChangeKillRegionName(i), {static_cast<std::uint64_t>(i)});
    grade->setValueOfRegion(region, createAttributeValue(AttributeRegionValueType::STRING, "old " + std::to_string(i)));
  }
  storage.flush();
  return file;
}

// The paste: region by region, as the region tree writes a cell; `halfway` runs after half the
// regions, `closing` right before the change closes.
void bulkChangeKillPaste(IStorage& storage, const std::function<void()>& halfway, const std::function<void()>& closing) {
  const auto grade = bulkChangeKillGrade(storage);
  storage.setBulkChange(true);
  for (int i = 0; i < kBulkChangeKillRegions; ++i) {
    if (i == kBulkChangeKillRegions / 2) halfway();
    std::shared_ptr<Region> region;
    for (const auto& child : storage.getRootRegion()->getSubRegions()) {
      if (child->getName().toString() == bulkChangeKillRegionName(i)) region = child;
    }
    const auto old = grade->getValueOfRegion(*region, false);
    old->removeRegion(region);
    if (old->getChildren().empty()) grade->removeValue(*old);
    grade->getOrCreateValue(createAttributeValue(AttributeRegionValueType::STRING, "new " + std::to_string(i)))
        ->addRegion(region);
  }
  closing();
  storage.setBulkChange(false);
}

// "old", "new" or what the reopened project holds instead.
std::string bulkChangeKillState(const std::string& file) {
  return test::answerOfChildProcess([&] {
    const auto reopened = test::openProject(file);
    const auto grade = bulkChangeKillGrade(*reopened.storage);
    if (!grade) return std::string("no attribute");
    std::string olds, news, others;
    for (const auto& region : reopened.storage->getRootRegion()->getSubRegions()) {
      const auto value = grade->getValueOfRegion(*region, false);
      const std::string name = value ? value->getName().toString() : "none";
      const std::string number = region->getName().toString().substr(1);
      if (name == "old " + number) {
        olds += ".";
      } else if (name == "new " + number) {
        news += ".";
      } else {
        others += " " + region->getName().toString() + "=" + name;
      }
    }
    const std::string all(kBulkChangeKillRegions, '.');
    const bool oneValueEach = grade->getValues().size() == static_cast<std::size_t>(kBulkChangeKillRegions);
    if (olds == all && oneValueEach) return std::string("old");
    if (news == all && oneValueEach) return std::string("new");
    return std::to_string(olds.size()) + " old, " + std::to_string(news.size()) + " new, " +
           std::to_string(grade->getValues().size()) + " values," + others;
  });
}

// Where the child dies: halfway through the change, before a share of the writes of its close
// (measured first on a copy), or after it closed.
struct BulkChangeKill {
  const char* where;
  double share;
};

void PrintTo(const BulkChangeKill& kill, std::ostream* out) { *out << kill.where << " " << kill.share; }

class BulkChangeKilled : public testing::TestWithParam<BulkChangeKill> {};

TEST_P(BulkChangeKilled, KeepsAllOldValuesOrAllNewOnes) {
  test::TempDir dir;
  const std::string file = bulkChangeKillProject(dir.file("p.tvl"));
  std::filesystem::copy_file(file, dir.file("count.tvl"));
  const std::uint64_t closeWrites = std::stoull(test::answerOfChildProcess([&] {
    const auto project = test::openProject(dir.file("count.tvl"));
    bulkChangeKillPaste(*project.storage, [] {}, [] { JournaledFile::killBeforeWrite(0); });
    return std::to_string(JournaledFile::getWriteCount());
  }));
  ASSERT_GT(closeWrites, 0u) << "the close flushes";
  const std::string where = GetParam().where;
  const auto killAt =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(GetParam().share * static_cast<double>(closeWrites)));

  test::OpenedProject project;  // still open when the child is killed
  ASSERT_EQ(test::runAndKill([&] {
              project = test::openProject(file);
              bulkChangeKillPaste(
                  *project.storage, [&] { if (where == "halfway") ::raise(SIGKILL); },
                  [&] { if (where == "closing") JournaledFile::killBeforeWrite(killAt); });
              std::ofstream(dir.file("closed"));
            }),
            128 + SIGKILL);

  const std::string state = bulkChangeKillState(file);
  if (where == "halfway") {
    EXPECT_EQ(state, "old");
  } else if (where == "closed") {
    EXPECT_EQ(state, "new");
  } else {
    // Killed in the close's flush, the file goes back to before the change or, once the journal
    // was emptied, holds all of it.
    EXPECT_TRUE(state == "old" || state == "new") << state << "; killed before write " << killAt << " of about "
                                                  << closeWrites;
    if (killAt == 1) {
      EXPECT_EQ(state, "old");
    }
  }
  if (std::filesystem::exists(dir.file("closed"))) {
    EXPECT_EQ(state, "new");
  }
}

INSTANTIATE_TEST_SUITE_P(Points, BulkChangeKilled,
                         testing::Values(BulkChangeKill{"halfway", 0}, BulkChangeKill{"closing", 0.0},
                                         BulkChangeKill{"closing", 0.5}, BulkChangeKill{"closing", 0.95},
                                         BulkChangeKill{"closed", 0}));

// Runs the work on the opened project in a child process that is killed afterwards, nothing closed.
void bulkChangeKillAfter(const std::string& file, const std::function<void(IStorage&)>& work) {
  test::OpenedProject project;  // still open when the child is killed
  ASSERT_EQ(test::runAndKill([&] {
              project = test::openProject(file);
              work(*project.storage);
            }),
            128 + SIGKILL);
}

// Inside an outer bulk change the paste's own close flushes nothing: killed before the outer
// one closes, the project keeps the old values.
TEST(BulkChangeKill, AnInnerCloseKeepsTheChangeOpen) {
  test::TempDir dir;
  const std::string file = bulkChangeKillProject(dir.file("p.tvl"));
  bulkChangeKillAfter(file, [](IStorage& storage) {
    storage.setBulkChange(true);
    bulkChangeKillPaste(storage, [] {}, [] {});
  });
  EXPECT_EQ(bulkChangeKillState(file), "old");
}

// A value removed outside a bulk change is on disk at once, as before.
TEST(BulkChangeKill, AValueRemovedOutsideABulkChangeStaysRemoved) {
  test::TempDir dir;
  const std::string file = bulkChangeKillProject(dir.file("p.tvl"));
  bulkChangeKillAfter(file, [](IStorage& storage) {
    const auto grade = bulkChangeKillGrade(storage);
    const auto old = grade->getValues().front();
    for (const auto& region : old->getRegions()) old->removeRegion(region);
    grade->removeValue(*old);
  });
  const std::string answer = test::answerOfChildProcess([&] {
    const auto reopened = test::openProject(file);
    return std::to_string(bulkChangeKillGrade(*reopened.storage)->getValues().size());
  });
  EXPECT_EQ(answer, std::to_string(kBulkChangeKillRegions - 1));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
