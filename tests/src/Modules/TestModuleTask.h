#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/Modules/ModuleTask.h"

namespace tavri::test {

/// A module task that does on the worker what the test hands it: blocks, fails, throws, warns,
/// creates objects or is cancelled, as a real task would.
class TestModuleTask : public ModuleTask {
public:
  using Work = std::function<void(TestModuleTask&)>;

  TestModuleTask(std::shared_ptr<ms::IStorage> storage, Work work)
      : ModuleTask(std::move(storage)), work_(std::move(work)) {}

  void run() override {
    if (work_) work_(*this);
  }

  using ModuleTask::setMessage;
  using ModuleTask::setResults;

private:
  Work work_;
};

}  // namespace tavri::test
