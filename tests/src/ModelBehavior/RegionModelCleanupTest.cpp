/*
 * Checks when models that show no region are dropped from the region list. The parameterised test
 * sends the storage notice by hand and counts the models left; the other test deletes a real
 * region from the storage and looks at which models remain. Both start from the single root-region
 * model that opening a project gives.
 */
#include "src/ModelBehavior/RegionModelCleanup.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "src/Model/RegionModel.h"
#include "tavri/ms/IStorage.h"
#include "tests/src/ModelBehavior/ModelBehaviorTesting.h"

namespace {

// One storage notice, by object type and kind of update, and whether the empty model should go.
struct RegionModelCleanupCase {
  const char* name;
  const char* type;
  TavriLabModel::StorageUpdateType updateType;
  bool cleaned;
};

class RegionModelCleanupUpdate : public tavri::test::ModelBehaviorTesting,
                                  public testing::WithParamInterface<RegionModelCleanupCase> {};
using RegionModelCleanupTest = tavri::test::ModelBehaviorTesting;

TEST_P(RegionModelCleanupUpdate, RemovesModelsWithoutARegionAfterARegionRemovalOrAGlobalChange) {
  const auto& c = GetParam();
  openProject();
  auto& regions = model_.getRegions();
  ASSERT_EQ(regions.size(), 1u);  // the root region
  regions.add();                  // shows no region
  // Nothing changes in the storage itself, so the outcome hangs on the type and kind in the
  // notice.
  Q_EMIT model_.storageUpdated("id", c.type, c.updateType);
  ASSERT_EQ(regions.size(), c.cleaned ? 1u : 2u);
  EXPECT_NE(regions.at(0)->getRegion(), nullptr);
}

// "AttributeRegion" ends in "Region", so its row fails if types are matched by a part of the name.
INSTANTIATE_TEST_SUITE_P(
    Updates, RegionModelCleanupUpdate,
    testing::Values(RegionModelCleanupCase{"RegionRemoved", "Region", TavriLabModel::REMOVED, true},
                    RegionModelCleanupCase{"GlobalChange", "", TavriLabModel::GLOBAL, true},
                    RegionModelCleanupCase{"AttributeRegionRemoved", "AttributeRegion", TavriLabModel::REMOVED, false},
                    RegionModelCleanupCase{"RegionChanged", "Region", TavriLabModel::CHANGED, false},
                    RegionModelCleanupCase{"RegionAdded", "Region", TavriLabModel::ADDED, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionModelCleanupTest, ADeletedRegionLosesItsModelAndTheOthersStay) {
  openProject();
  auto kept = addRegion("kept", {0, 1});
  auto deleted = addRegion("deleted", {2, 3});
  auto& regions = model_.getRegions();
  regions.add()->setRegion(kept);
  regions.add()->setRegion(deleted);
  settle();
  ASSERT_EQ(regions.size(), 3u);
  model_.getStorage()->removeObject(*deleted);
  settle();
  ASSERT_EQ(regions.size(), 2u);
  // The survivors keep their order: the root region at 0, the kept one at 1.
  EXPECT_EQ(regions.at(0)->getId(), model_.getStorage()->getRootRegion()->getId());
  EXPECT_EQ(regions.at(1)->getId(), kept->getId());
}

}  // namespace
