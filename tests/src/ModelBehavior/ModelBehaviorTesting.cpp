/*
 * Builds the main window over a model, opens a small project in it and waits for background work
 * to end. A test calls openProject after SetUp and then settle after steps that queue tasks. The
 * task processor is one per process, so the state of its worker passes from test to test.
 */
#include "tests/src/ModelBehavior/ModelBehaviorTesting.h"

#include <QCoreApplication>
#include <QSettings>

#include <chrono>
#include <thread>

#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/SpotList.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

void ModelBehaviorTesting::SetUp() {
  QCoreApplication::setOrganizationName("Tavri");
  QCoreApplication::setApplicationName("Tavri Lab 2017r");
  // QSettings without arguments uses the two names set above, so they must come before this call.
  QSettings().clear();
  // An earlier window stopped the process's worker.
  TaskProcessor::instance().startThread();
  window_ = std::make_unique<TavriLab>(&model_, true);
  window_->setSingleShotTimer(heldShots_.timer());
}

void ModelBehaviorTesting::TearDown() {
  window_.reset();
  // Closing the window stops the shared worker, and later tests in the same process need it
  // running.
  TaskProcessor::instance().startThread();
}

void ModelBehaviorTesting::openProject() {
  const std::string file = folder_.file("p.tvl");
  buildProject(file, {100, 200}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
  window_->openFile(QString::fromStdString(file));
  settle();
  ASSERT_NE(model_.getStorage(), nullptr);
}

std::shared_ptr<ms::Region> ModelBehaviorTesting::addRegion(const std::string& name,
                                                            const std::vector<std::uint64_t>& spots) {
  auto region = model_.getStorage()->getRootRegion()->createSubRegion(name, ms::SpotList(spots));
  QCoreApplication::processEvents();
  return region;
}

void ModelBehaviorTesting::settle() {
  const auto& processor = TaskProcessor::instance();
  // Only turns a hang into a failure; no result depends on it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  do {
    // Events come first because a pending one may queue a task that the loop condition must see.
    QCoreApplication::processEvents();
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the task processor never became idle";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (processor.getQueuedTaskCount() > 0 || processor.hasCurrentTask());
  // A task that has just finished may have posted its result to this thread.
  QCoreApplication::processEvents();
}

}  // namespace tavri::test
