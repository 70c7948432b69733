#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/migration/StorageMigration.h"
#include "tavri/ms/storage/migration/TargetNormValueMigration.h"
#include "tavri/ms/storage/migration/migrateStorage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

namespace tavri::ms::storage::migration {
namespace {

using storage::hdf5::Hdf5Path;
using testing::ElementsAre;
using testing::HasSubstr;

class StorageMigrationTest : public testing::Test {
protected:
  // A current project with normalisations of target value 1000 and 0.5 and three LDA models.
  test::LegacyProject project() {
    return test::LegacyProject(fileName_)
        .version(32)
        .normalization("tic", "Total Ion Count", {1, 1, 1, 1, 1, 1}, 1000.0)
        .normalization("half", "Median", {1, 1, 1, 1, 1, 1}, 0.5)
        .ldaModel("withTic", "With TIC", "tic")
        .ldaModel("withHalf", "With median", "half")
        .ldaModel("plain", "Without normalisation", "")
        .ldaModel("preset", "Given already", "tic");
  }
  // Marks a project as up to date: the Date attribute and the record of the target values.
  void upToDate(const std::string& record = "true") {
    storage::hdf5::HDF5File file(fileName_, false);
    test::addObject(file, "/AttributeRegions/date", "AttributeRegion", "Date");
    file.writeValue(Hdf5Path("/AttributeRegions/date/ValueType"), std::int32_t{3});
    file.setTag(Hdf5Path(), "StorageMigrations/TargetNormValueMigration", record);
  }
  std::shared_ptr<IStorage> open() {
    opened_ = test::openProject(fileName_);
    return opened_.storage;
  }

  test::TempDir dir_;
  const std::string fileName_ = dir_.file("p.tvl");
  test::OpenedProject opened_;
  tavri::test::RecordingCallback reports_;
};

TEST_F(StorageMigrationTest, AnUpToDateProjectNeedsNothingAndRunChangesNothing) {
  project().write();
  upToDate();
  const std::string layout = test::dumpProjectLayout(dir_.path().string(), fileName_);
  const std::string rootTags = test::dumpAttributes(dir_.path().string(), fileName_, "/");
  {
    const auto storage = open();
    StorageMigration migration(storage);
    EXPECT_FALSE(migration.isNeeded());
    EXPECT_TRUE(migration.run());
    opened_ = {};
  }
  EXPECT_EQ(test::dumpProjectLayout(dir_.path().string(), fileName_), layout);
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, "/"), rootTags);
}

TEST_F(StorageMigrationTest, AnyRecordedValueCountsAsDone) {
  project().write();
  upToDate("false");
  EXPECT_FALSE(TargetNormValueMigration(open()).isNeeded());
}

TEST_F(StorageMigrationTest, LdaModelsGetTheTargetValueOfTheirNormalisationOnce) {
  project().write();
  upToDate();
  {
    storage::hdf5::HDF5File file(fileName_, false);
    file.removeTag(Hdf5Path(), "StorageMigrations/TargetNormValueMigration");
    file.setTag(Hdf5Path("/ClassificationModels/preset"), "TargetNormValue", "7");
  }
  const auto storage = open();
  const auto before = storage->getGlobalMetaInformation().getValues();
  StorageMigration migration(storage);
  EXPECT_TRUE(migration.isNeeded());
  EXPECT_TRUE(migration.run());
  EXPECT_FALSE(migration.isNeeded());
  EXPECT_EQ(storage->getObject("withTic")->getMetaValue("TargetNormValue"), "1000.000000");
  EXPECT_EQ(storage->getObject("withHalf")->getMetaValue("TargetNormValue"), "0.500000");
  EXPECT_FALSE(storage->getObject("plain")->hasMetaValue("TargetNormValue"));
  EXPECT_EQ(storage->getObject("preset")->getMetaValue("TargetNormValue"), "7");
  // Other meta values of the models stay.
  EXPECT_EQ(storage->getObject("withTic")->getMetaValue("Tool/Parameters/Normalization"), "Total Ion Count");
  // Only the record is added to the global meta information.
  auto expected = before;
  expected["StorageMigrations/TargetNormValueMigration"] = "true";
  EXPECT_EQ(storage->getGlobalMetaInformation().getValues(), expected);
}

TEST_F(StorageMigrationTest, WithoutLdaModelsTheRunOnlyRecordsTheStep) {
  test::LegacyProject(fileName_).version(32).write();
  upToDate();
  {
    storage::hdf5::HDF5File file(fileName_, false);
    file.removeTag(Hdf5Path(), "StorageMigrations/TargetNormValueMigration");
  }
  const std::string layout = test::dumpProjectLayout(dir_.path().string(), fileName_);
  {
    const auto storage = open();
    StorageMigration migration(storage);
    EXPECT_TRUE(migration.isNeeded());
    EXPECT_TRUE(migration.run());
    opened_ = {};
  }
  EXPECT_EQ(test::dumpProjectLayout(dir_.path().string(), fileName_), layout);
  EXPECT_THAT(test::dumpAttributes(dir_.path().string(), fileName_, "/"),
              HasSubstr("StorageMigrations/TargetNormValueMigration = true\n"));
}

TEST_F(StorageMigrationTest, StepsSeeWhatTheStepsBeforeThemAdded) {
  // Without a Date attribute: the first step creates it with values for every region, so the
  // outline step finds it with values and gives it its outline in the same run.
  test::LegacyProject(fileName_).version(32).region("/Regions", "A", "A", {0, 1}).write();
  const auto storage = open();
  PolygonSet square;
  square.addPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  storage->setPolygons(*storage->getObject("A"), square);
  StorageMigration migration(storage);
  EXPECT_TRUE(migration.run());
  EXPECT_FALSE(migration.isNeeded());
  const auto date = AttributeRegion::findByName(storage, "Date");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->getValues().size(), 1u);
  EXPECT_EQ(date->getPolygons().size(), 1u);
}

TEST_F(StorageMigrationTest, ANullStorageIsRefused) {
  EXPECT_THAT([] { StorageMigration migration(nullptr); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("Object storage is null.")));
}

TEST_F(StorageMigrationTest, MigratingAnUpToDateProjectOnlyLogs) {
  project().write();
  upToDate();
  test::LogCapture log;
  EXPECT_TRUE(migrateStorage(open(), reports_));
  EXPECT_TRUE(reports_.events_.empty());
  EXPECT_THAT(log.messages("Migration"), ElementsAre("Storage does not require any migration."));
}

TEST_F(StorageMigrationTest, MigratingReportsItsStatusAndTheEnd) {
  project().write();
  test::LogCapture log;
  const auto storage = open();
  EXPECT_TRUE(migrateStorage(storage, reports_));
  EXPECT_THAT(reports_.events_, ElementsAre("status 0/0 Updating storage for newest features.", "finished"));
  EXPECT_THAT(log.messages("Migration"),
              ElementsAre("Storage needs migration. Running...", "Storage migration has been done."));
  EXPECT_TRUE(AttributeRegion::findByName(storage, "Date"));
  EXPECT_FALSE(TargetNormValueMigration(storage).isNeeded());
}

TEST_F(StorageMigrationTest, AFailedMigrationLeavesTheProjectOpenAndSaysSo) {
  // A user's attribute "DATE" keeps the predefined "Date" from being created.
  project().region("/Regions", "A", "A", {0}).write();
  {
    storage::hdf5::HDF5File file(fileName_, false);
    test::addObject(file, "/AttributeRegions/user", "AttributeRegion", "DATE");
    file.writeValue(Hdf5Path("/AttributeRegions/user/ValueType"), std::int32_t{2});
  }
  test::LogCapture log;
  const auto storage = open();
  EXPECT_FALSE(migrateStorage(storage, reports_));
  ASSERT_EQ(reports_.events_.size(), 2u);
  EXPECT_EQ(reports_.events_[0], "status 0/0 Updating storage for newest features.");
  EXPECT_THAT(reports_.events_[1],
              testing::StartsWith("error Storage migration failed. The project is opened without the updates for "
                                  "the newest features. Error message: "));
  EXPECT_TRUE(reports_.hasError());
  EXPECT_THAT(log.messages("Migration"), testing::IsSupersetOf({"Storage needs migration. Running...",
                                                                "Storage migration failed."}));
  // The project is still there to work with, and the update is offered again next time.
  EXPECT_THAT(storage->getRegions(), testing::SizeIs(1));
  storage->getObject("A")->setMetaValue("Comment", "still usable");
  EXPECT_EQ(storage->getObject("A")->getMetaValue("Comment"), "still usable");
  EXPECT_TRUE(StorageMigration(storage).isNeeded());
}

TEST_F(StorageMigrationTest, ANullStorageIsAFailedMigrationToo) {
  EXPECT_FALSE(migrateStorage(nullptr, reports_));
  EXPECT_THAT(reports_.events_.back(), HasSubstr("Object storage is null."));
}

}  // namespace
}  // namespace tavri::ms::storage::migration
