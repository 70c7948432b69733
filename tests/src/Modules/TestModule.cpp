/*
 * Supplies a module whose collected inputs carry a copy of the test's build function, so the task
 * is made by whatever the test had assigned at that moment.
 */
#include "tests/src/Modules/TestModule.h"

#include <utility>

#include "src/Modules/ModuleInputs.h"
#include "tests/src/Modules/TestModuleTask.h"

namespace tavri::test {

namespace {

class TestModuleInputs : public ModuleInputs {
public:
  explicit TestModuleInputs(TestModule::Build build) : build_(std::move(build)) {}
  ModuleTask* createTask(const std::shared_ptr<ms::IStorage>& storage) const override { return build_(storage); }

private:
  TestModule::Build build_;
};

}  // namespace

TestModule::TestModule(TavriLabModel* model)
    : ModuleBase("Test Tool", model, nullptr),
      build([](const std::shared_ptr<ms::IStorage>& storage) { return new TestModuleTask(storage, {}); }) {}

// The function is copied on each collection, so assigning build afterwards affects only later
// collections.
std::unique_ptr<ModuleInputs> TestModule::collectInputs() { return std::make_unique<TestModuleInputs>(build); }

}  // namespace tavri::test
