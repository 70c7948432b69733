#include "src/ViewManager/ViewItems/ViewDataCache.h"

#include <boost/container_hash/hash.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegistrationSection.h"
#include "tavri/ms/SpotList.h"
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

// Each image draws the root region's spots; a project opened meanwhile has its own root region,
// and a handle made after another was released may sit at the same address.
TEST_F(ViewDataCacheTest, SpotsAreEachHandlesOwn) {
  const auto threeProject = tavri::test::buildProject(folder_.file("three.tvl"), {100}, {{1}, {2}, {3}});
  const auto twoProject = tavri::test::buildProject(folder_.file("two.tvl"), {100}, {{1}, {2}});
  auto three = threeProject->getRootRegion();
  const auto two = twoProject->getRootRegion();
  const std::vector<tavri::ms::Spot> threeSpots{0, 1, 2};
  const std::vector<tavri::ms::Spot> twoSpots{0, 1};
  const auto held = cache_.getSpots(three);
  EXPECT_EQ(held->toVector(), threeSpots);
  EXPECT_EQ(cache_.getSpots(three), held);  // kept, not copied again
  EXPECT_EQ(cache_.getSpots(two)->toVector(), twoSpots);
  EXPECT_EQ(cache_.getSpots(three)->toVector(), threeSpots);
  three.reset();
  for (std::size_t count = 1; count <= 4; ++count) {
    const auto project = tavri::test::buildProject(folder_.file("fresh" + std::to_string(count) + ".tvl"), {100},
                                                   std::vector<std::vector<float>>(count, {1}));
    EXPECT_EQ(cache_.getSpots(project->getRootRegion())->size(), count);
  }
  cache_.clear();
  EXPECT_EQ(cache_.getSpots(two)->toVector(), twoSpots);
}

// The spots held are the handle's own list: asked for again after a clear, or by a copy of the
// handle, they are not copied out of it (the root region of 10^6 spots holds 8 MB of them).
TEST_F(ViewDataCacheTest, SpotsAreTheHandlesOwnList) {
  const auto project = tavri::test::buildProject(folder_.file("p.tvl"), {100}, {{1}, {2}, {3}});
  const auto root = project->getRootRegion();
  const auto held = cache_.getSpots(root);
  cache_.clear();
  EXPECT_EQ(cache_.getSpots(root), held);
  const auto copy = std::make_shared<const tavri::ms::Region>(*root);
  EXPECT_EQ(cache_.getSpots(copy), held);
  EXPECT_EQ(held->toVector(), (std::vector<tavri::ms::Spot>{0, 1, 2}));
}

// The key of the held spots, asked for with them or with an equal list, and of other spots.
TEST_F(ViewDataCacheTest, HeldSpotsHaveTheKeyOfTheirValues) {
  const auto reg = registration();
  const auto number = reg->getIndex();
  const auto held = cache_.getSpots(storage_->getRootRegion());
  const std::vector<tavri::ms::Spot> copy = held->toVector();
  EXPECT_EQ(ViewDataCache::computeKey(held->toVector(), reg), viewDataCacheBoostKey({0, 1, 2, number}));
  EXPECT_EQ(ViewDataCache::computeKey(held->toVector(), reg), viewDataCacheBoostKey({0, 1, 2, number}));
  EXPECT_EQ(ViewDataCache::computeKey(copy, reg), viewDataCacheBoostKey({0, 1, 2, number}));
  EXPECT_EQ(ViewDataCache::computeKey({0, 1}, reg), viewDataCacheBoostKey({0, 1, number}));
  EXPECT_EQ(ViewDataCache::computeKey(held->toVector(), reg), viewDataCacheBoostKey({0, 1, 2, number}));
  // A copy first, the held spots after it.
  cache_.clear();
  const auto again = cache_.getSpots(storage_->getRootRegion());
  EXPECT_EQ(ViewDataCache::computeKey(copy, reg), viewDataCacheBoostKey({0, 1, 2, number}));
  EXPECT_EQ(ViewDataCache::computeKey(again->toVector(), reg), viewDataCacheBoostKey({0, 1, 2, number}));
  EXPECT_EQ(ViewDataCache::computeKey({0, 2}, reg), viewDataCacheBoostKey({0, 2, number}));
  EXPECT_EQ(ViewDataCache::computeKey(again->toVector(), reg), viewDataCacheBoostKey({0, 1, 2, number}));
  // Spots copied in for their key are the caller's no more.
  std::vector<tavri::ms::Spot> changing{5, 6};
  EXPECT_EQ(ViewDataCache::computeKey(changing, reg), viewDataCacheBoostKey({5, 6, number}));
  changing[1] = 7;
  EXPECT_EQ(ViewDataCache::computeKey(changing, reg), viewDataCacheBoostKey({5, 7, number}));
}

// A list shared by its owner is kept itself for the next ask, whichever list came before it,
// and has the key of its values.
TEST_F(ViewDataCacheTest, SharedSpotsAreKeptThemselvesWithTheKeyOfTheirValues) {
  const auto reg = registration();
  const auto number = reg->getIndex();
  const auto shared = std::make_shared<const tavri::ms::SpotList>(tavri::ms::SpotList{0, 2});
  const auto owners = shared.use_count();
  EXPECT_EQ(ViewDataCache::computeSharedKey(shared, reg), viewDataCacheBoostKey({0, 2, number}));
  EXPECT_EQ(shared.use_count(), owners + 1);
  EXPECT_EQ(ViewDataCache::computeKey(shared->toVector(), reg), viewDataCacheBoostKey({0, 2, number}));
  EXPECT_EQ(ViewDataCache::computeKey(std::vector<tavri::ms::Spot>{0, 1}, reg), viewDataCacheBoostKey({0, 1, number}));
  EXPECT_EQ(shared.use_count(), owners);
  // An equal copy first: the shared list takes its place.
  const std::vector<tavri::ms::Spot> copy{0, 2};
  EXPECT_EQ(ViewDataCache::computeKey(copy, reg), viewDataCacheBoostKey({0, 2, number}));
  EXPECT_EQ(ViewDataCache::computeSharedKey(shared, reg), viewDataCacheBoostKey({0, 2, number}));
  EXPECT_EQ(shared.use_count(), owners + 1);
  EXPECT_EQ(ViewDataCache::computeSharedKey(std::make_shared<const tavri::ms::SpotList>(tavri::ms::SpotList{1}), reg),
            viewDataCacheBoostKey({1, number}));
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
