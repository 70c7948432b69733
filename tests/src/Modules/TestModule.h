#pragma once

#include <functional>
#include <memory>

#include "src/Modules/ModuleBase.h"
#include "tavri/Callback.h"

namespace tavri::test {

/// A module with no inputs of its own: what its validation answers and how its task is built
/// (on the preparation dialog's background thread) are the test's. Its frame is the real one.
class TestModule : public ModuleBase {
public:
  using Build = std::function<ModuleTask*(const std::shared_ptr<ms::IStorage>& storage)>;

  /// Titled "Test Tool"; by default it validates and builds a task that does nothing.
  explicit TestModule(TavriLabModel* model);

  std::function<bool(Callback&)> validation = [](Callback&) { return true; };
  Build build;

  using ModuleBase::setIntervalWidthVisible;
  using ModuleBase::setNormalizationVisible;
  using ModuleBase::setResultNameVisible;

protected:
  bool validate(Callback& reporter) override { return validation(reporter); }
  std::unique_ptr<ModuleInputs> collectInputs() override;
};

}  // namespace tavri::test
