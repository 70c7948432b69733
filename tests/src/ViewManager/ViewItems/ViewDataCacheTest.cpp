#include "src/ViewManager/ViewItems/ViewDataCache.h"

#include <boost/container_hash/hash.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <stdexcept>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/RegistrationSection.h"
#include "tavri/ms/Registration.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

class ViewDataCacheTest : public testing::Test {
protected:
  void SetUp() override { cache_.clear(); }
  void TearDown() override { cache_.clear(); }

  std::shared_ptr<tavri::ms::Registration> registration() {
    storage_ = tavri::test::buildProject(folder_.file("p.tvl"), {100}, {{1}, {2}, {3}});
    return storage_->getRegistrations().at(0);
  }

  ViewDataCache& cache_ = ViewDataCache::instance();
  tavri::test::TempDir folder_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

// Boost 1.74's 64-bit hash_combine is the reference the keys follow.
std::uint64_t viewDataCacheBoostKey(const std::vector<std::uint64_t>& values) {
  std::size_t seed = 0;
  for (const auto value : values) boost::hash_combine(seed, value);
  return seed;
}

TEST_F(ViewDataCacheTest, KeysCombineTheSpotsInOrderAndThenTheRegistrationNumber) {
  const auto reg = registration();
  const auto number = reg->getIndex();
  EXPECT_EQ(ViewDataCache::computeKey({3, 1, 2}, reg), viewDataCacheBoostKey({3, 1, 2, number}));
  EXPECT_EQ(ViewDataCache::computeKey({3, 1, 2}, reg), ViewDataCache::computeKey({3, 1, 2}, reg));
  EXPECT_NE(ViewDataCache::computeKey({3, 1, 2}, reg), ViewDataCache::computeKey({2, 1, 3}, reg));
  EXPECT_EQ(ViewDataCache::computeKey({}, reg), viewDataCacheBoostKey({number}));
}

// Each ion image asks for the key of the same spots again, between asks for other lists.
TEST_F(ViewDataCacheTest, KeysAskedForAgainInAnyOrderStayTheComputedOnes) {
  const auto reg = registration();
  const auto number = reg->getIndex();
  const std::vector<std::vector<std::uint64_t>> asks{{3, 1, 2}, {3, 1, 2}, {3, 1, 2, 4}, {3, 1}, {3, 1, 2}, {}, {3, 1, 2}};
  for (const auto& spots : asks) {
    std::vector<std::uint64_t> reference = spots;
    reference.push_back(number);
    EXPECT_EQ(ViewDataCache::computeKey(spots, reg), viewDataCacheBoostKey(reference)) << spots.size();
  }
  // The same spots on another registration.
  storage_->addRegistration({{{0, 1, 2}, tavri::ms::TransformMatrix()}}, tavri::ms::ObjectName("3D"));
  const auto other = storage_->getRegistrations().at(1);
  ASSERT_NE(other->getIndex(), number);
  EXPECT_EQ(ViewDataCache::computeKey({3, 1, 2}, other), viewDataCacheBoostKey({3, 1, 2, other->getIndex()}));
  EXPECT_EQ(ViewDataCache::computeKey({3, 1, 2}, reg), viewDataCacheBoostKey({3, 1, 2, number}));
  cache_.clear();
  EXPECT_EQ(ViewDataCache::computeKey({3, 1, 2}, reg), viewDataCacheBoostKey({3, 1, 2, number}));
}

TEST_F(ViewDataCacheTest, InsertReplacesAndClearEmpties) {
  SpotRasterLayout first;
  first.width = 1;
  SpotRasterLayout second;
  second.width = 2;
  cache_.insert(7, {first});
  cache_.insert(7, {second, first});
  ASSERT_TRUE(cache_.contains(7));
  const auto held = cache_.get(7);
  ASSERT_EQ(held.size(), 2U);
  EXPECT_EQ(held[0].width, 2U);
  cache_.insert(8, {first});
  cache_.clear();
  EXPECT_FALSE(cache_.contains(7));
  EXPECT_FALSE(cache_.contains(8));
  EXPECT_THAT([&] { cache_.get(7); },
              testing::ThrowsMessage<std::out_of_range>(testing::StrEq("invalid unordered_map<K, T> key")));
}

}  // namespace
