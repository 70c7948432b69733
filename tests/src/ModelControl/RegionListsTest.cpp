/*
 * Checks three helpers that compare, subtract and filter lists of storage objects. The regions
 * come from the shared project fixture, and a second object made for a stored id proves that
 * comparison goes by id and not by pointer. Null entries are mixed into the lists because each
 * helper has its own rule for them.
 */
#include "src/ModelControl/RegionLists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/ObjectName.h"
#include "tests/src/ModelControl/SidePanelProject.h"

namespace {

using Objects = std::vector<tavri::ms::StorageObjectPtr>;

class RegionListsTest : public tavri::test::SidePanelProject {
protected:
  // Another object for the same stored region: another pointer with the same id.
  tavri::ms::StorageObjectPtr again(const tavri::ms::StorageObjectPtr& object) {
    return std::make_shared<tavri::ms::Region>(storage_, object->getId());
  }
};

TEST_F(RegionListsTest, SameObjectMeansTheSameIdOrBothNull) {
  EXPECT_TRUE(isSameStorageObjectNullSafe(nullptr, nullptr));
  EXPECT_FALSE(isSameStorageObjectNullSafe(a_, nullptr));
  EXPECT_FALSE(isSameStorageObjectNullSafe(nullptr, a_));
  EXPECT_FALSE(isSameStorageObjectNullSafe(a_, b_));
  const auto copy = again(a_);
  ASSERT_NE(copy.get(), a_.get());
  EXPECT_TRUE(isSameStorageObjectNullSafe(a_, copy));
}

TEST_F(RegionListsTest, SubtractionComparesIdsAndOrdersById) {
  // A is listed twice through two objects yet comes back once, and B goes although the second list
  // holds another object for it. The null stays, as the second list has none.
  const Objects result = subtractStorageObjects({c_, a_, nullptr, b_, again(a_)}, {again(b_)});
  Objects expected{nullptr, a_, c_};
  // Sorting starts behind the null because the comparison dereferences both sides.
  std::sort(expected.begin() + 1, expected.end(), [](const auto& x, const auto& y) { return x->getId() < y->getId(); });
  ASSERT_EQ(result.size(), 3u);
  for (std::size_t i = 0; i < result.size(); ++i) EXPECT_TRUE(isSameStorageObjectNullSafe(result[i], expected[i])) << i;
  EXPECT_EQ(subtractStorageObjects({a_, nullptr}, {nullptr}).size(), 1u) << "a null in both lists is removed";
}

TEST_F(RegionListsTest, OnlyPlainRegionsRemainInTheirOrder) {
  const auto attribute = storage_->addAttributeRegion(tavri::ms::ObjectName("Grade"), 0);
  const auto value = storage_->addAttributeValueRegion(*attribute, tavri::ms::ObjectName("High"));
  // Five entries go in and two come out, C still before A.
  const auto regions = toRegions({c_, attribute, nullptr, value, a_});
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0]->getId(), c_->getId());
  EXPECT_EQ(regions[1]->getId(), a_->getId());
}

}  // namespace
