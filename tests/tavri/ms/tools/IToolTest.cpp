#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ForwardCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/tools/ITool.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::tools {
namespace {

using tavri::test::RecordingCallback;

// Stores its values as a normalisation under the tool's name, in two steps. It refuses an
// empty value list and, when told so, lets its sub-operation fail through a forwarding callback.
class StoringTool : public ITool {
public:
  StoringTool(std::shared_ptr<IStorage> storage, std::vector<double> values, std::string name,
              bool subOperationFails = false)
      : ITool(std::move(name)),
        storage_(std::move(storage)),
        values_(std::move(values)),
        subOperationFails_(subOperationFails) {}

  bool run(Callback& callback) override {
    callback.status(0, 1, "Collecting information");
    if (values_.empty()) return fail(callback, "No values given");
    ForwardCallback sub(callback, 1, 1);
    if (subOperationFails_) sub.error("Sub-operation failed");
    if (mustStop(callback)) return false;
    callback.status(1, 1, "Storing result");
    addCreatedObject(storage_->addNormalization(ObjectName(name_), values_, 1.0));
    return finishRun(*storage_, callback);
  }

private:
  std::shared_ptr<IStorage> storage_;
  std::vector<double> values_;
  bool subOperationFails_;
};

class ToolBaseTest : public testing::Test {
protected:
  test::TempDir dir_;
  std::shared_ptr<IStorage> storage_ = test::buildProject(dir_.file("tool.tvl"), {100, 101}, {{1, 2}, {3, 4}});
};

TEST_F(ToolBaseTest, SuccessStoresTaggedResultsAndFinishesOnce) {
  StoringTool tool(storage_, {1, 2}, "Result");
  MetaInformation info;
  info.enterGroup("Tool");
  info.setValue("Name", "Storing");
  tool.setMetaInformation(info);
  RecordingCallback callback;
  ASSERT_TRUE(tool.run(callback));
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_EQ(callback.statuses_, (std::vector<std::string>{"Collecting information", "Storing result"}));
  ASSERT_EQ(tool.getCreatedObjects().size(), 1U);
  const auto& created = tool.getCreatedObjects()[0];
  EXPECT_EQ(created->getName().toString(), "Result");
  EXPECT_EQ(created->getMetaValue("Tool/Name"), "Storing");
  ASSERT_EQ(storage_->getNormalizations().size(), 1U);
  EXPECT_EQ(storage_->getNormalizations()[0]->getMetaValue("Tool/Name"), "Storing");
}

TEST_F(ToolBaseTest, OwnCheckReportsTheErrorAndStoresNothing) {
  StoringTool tool(storage_, {}, "Result");
  RecordingCallback callback;
  EXPECT_FALSE(tool.run(callback));
  EXPECT_EQ(callback.errors_, std::vector<std::string>{"No values given"});
  EXPECT_TRUE(callback.hasError());
  EXPECT_EQ(callback.finished_, 0);
  EXPECT_TRUE(tool.getCreatedObjects().empty());
  EXPECT_TRUE(storage_->getNormalizations().empty());
}

TEST_F(ToolBaseTest, FailedSubOperationStopsTheRun) {
  StoringTool tool(storage_, {1, 2}, "Result", true);
  RecordingCallback callback;
  EXPECT_FALSE(tool.run(callback));
  EXPECT_EQ(callback.errors_, std::vector<std::string>{"Sub-operation failed"});
  EXPECT_TRUE(tool.getCreatedObjects().empty());
  EXPECT_TRUE(storage_->getNormalizations().empty());
}

TEST_F(ToolBaseTest, CancelledRunStoresNothing) {
  StoringTool tool(storage_, {1, 2}, "Result");
  RecordingCallback callback([](int) { return true; });
  EXPECT_FALSE(tool.run(callback));
  EXPECT_TRUE(callback.errors_.empty());
  EXPECT_EQ(callback.finished_, 0);
  EXPECT_TRUE(tool.getCreatedObjects().empty());
  EXPECT_TRUE(storage_->getNormalizations().empty());
}

TEST_F(ToolBaseTest, BlankNameFailsWhenTheResultIsStored) {
  StoringTool tool(storage_, {1, 2}, " ");
  RecordingCallback callback;
  EXPECT_THAT([&] { tool.run(callback); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Invalid name (!name_.empty())")));
  EXPECT_TRUE(tool.getCreatedObjects().empty());
  EXPECT_TRUE(storage_->getNormalizations().empty());
}

}  // namespace
}  // namespace tavri::ms::tools
