#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "Common/tasks/Task.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Region.h"
#include "tests/support/TempDir.h"

namespace tavri::test {

/// A central model showing a project of three spots on two bins, {2, 4}, {6, 8}, {1, 1},
/// with regions added per test.
class RegionTestProject : public testing::Test {
protected:
  void SetUp() override;

  /// A region under the root region; an empty colour leaves "Color" unset.
  std::shared_ptr<ms::Region> addRegion(const std::string& name, const std::vector<std::uint64_t>& spots,
                                        const std::string& color = "");
  /// "TIC" with the factors 2, 4, 0.5.
  std::shared_ptr<ms::Normalization> addTic();
  /// "RMS" with the factors 4, 2, 1.
  std::shared_ptr<ms::Normalization> addRms();

  TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<ms::IStorage> storage_;
};

/// Holds the task processor's worker from construction until `open` (or destruction), so that
/// tasks scheduled meanwhile stay queued.
class WorkerGate {
public:
  WorkerGate();
  ~WorkerGate();
  WorkerGate(const WorkerGate&) = delete;
  WorkerGate& operator=(const WorkerGate&) = delete;
  void open();

private:
  std::promise<void> open_;
  bool opened_ = false;
};

/// Calls `start`, then runs the GUI thread's events until the task processor has finished the
/// task; the queued storage signals of its run arrive before this returns.
void runUntilFinished(const std::shared_ptr<Task>& task, const std::function<void()>& start);
/// Schedules the task on the program's task processor and runs it to its end as above.
void runOnTaskProcessor(const std::shared_ptr<Task>& task);

/// Runs the GUI thread's events until `reached` holds; a hang becomes a failure.
void runEventsUntil(const std::function<bool()>& reached);

}  // namespace tavri::test
