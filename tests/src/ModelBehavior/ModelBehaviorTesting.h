#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/Model/TavriLabModel.h"
#include "src/TavriLab.h"
#include "tavri/ms/Region.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/HeldSingleShots.h"

namespace tavri::test {

/// The main window over a central model, as the program builds them (the window makes the
/// behaviours), with fresh settings and the task processor's worker running.
class ModelBehaviorTesting : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  /// Opens a project of four spots on two bins through the window and waits for the tasks
  /// the open started.
  void openProject();
  /// A region of the open project under its root region.
  std::shared_ptr<ms::Region> addRegion(const std::string& name, const std::vector<std::uint64_t>& spots);
  /// Runs the GUI thread's events until the task processor is idle.
  static void settle();

  TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  /// The window's first update check waits here instead of on the wall clock.
  HeldSingleShots heldShots_;
  std::unique_ptr<TavriLab> window_;
};

}  // namespace tavri::test
