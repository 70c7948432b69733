#include "tests/src/Model/RegionTestProject.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <thread>

#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpotList.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

namespace {

// Only turns a hang into a failure; no result depends on it.
constexpr int kRegionTestGiveUpMs = 120000;

}  // namespace

void RegionTestProject::SetUp() {
  model_.setStorage(buildProject(folder_.file("p.tvl"), {100, 101}, {{2, 4}, {6, 8}, {1, 1}}));
  storage_ = model_.getStorage();
}

std::shared_ptr<ms::Region> RegionTestProject::addRegion(const std::string& name,
                                                         const std::vector<std::uint64_t>& spots,
                                                         const std::string& color) {
  auto region = storage_->getRootRegion()->createSubRegion(name, ms::SpotList(spots));
  if (!color.empty()) region->setColor(color);
  return region;
}

std::shared_ptr<ms::Normalization> RegionTestProject::addTic() {
  return storage_->addNormalization(ms::ObjectName("TIC"), {2, 4, 0.5}, 1);
}

std::shared_ptr<ms::Normalization> RegionTestProject::addRms() {
  return storage_->addNormalization(ms::ObjectName("RMS"), {4, 2, 1}, 1);
}

namespace {

class RegionTestGateTask : public Task {
public:
  explicit RegionTestGateTask(std::shared_future<void> open) : open_(std::move(open)) { setName("Gate"); }
  void run() override { open_.wait(); }

private:
  std::shared_future<void> open_;
};

}  // namespace

WorkerGate::WorkerGate() {
  TaskProcessor::instance().schedule(std::make_shared<RegionTestGateTask>(open_.get_future().share()));
}

WorkerGate::~WorkerGate() {
  open();
}

void WorkerGate::open() {
  if (opened_) return;
  opened_ = true;
  open_.set_value();
}

void runOnTaskProcessor(const std::shared_ptr<Task>& task) {
  runUntilFinished(task, [&task] { TaskProcessor::instance().schedule(task); });
}

void runUntilFinished(const std::shared_ptr<Task>& task, const std::function<void()>& start) {
  QEventLoop loop;
  bool finished = false;
  // Queued to this thread: the end is seen however early the worker gets there.
  QObject::connect(
      &TaskProcessor::instance(), &TaskProcessor::finishedTask, &loop,
      [&](const std::shared_ptr<Task>& done) {
        if (done != task) return;
        finished = true;
        loop.quit();
      },
      Qt::QueuedConnection);
  QTimer::singleShot(kRegionTestGiveUpMs, &loop, &QEventLoop::quit);
  start();
  loop.exec();
  ASSERT_TRUE(finished) << "the task did not finish";
  // This copy of the signal may arrive while the worker still posts the copies of connections
  // made after this one (the task list's entries): once the worker lets go of the task, every
  // copy is posted, and the processing delivers them in order.
  while (TaskProcessor::instance().isCurrentTask(task)) std::this_thread::yield();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

void runEventsUntil(const std::function<bool()>& reached) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (reached()) loop.quit();
  });
  bool gaveUp = false;
  QTimer::singleShot(kRegionTestGiveUpMs, &loop, [&] {
    gaveUp = true;
    loop.quit();
  });
  if (reached()) return;
  poll.start(0);
  loop.exec();
  ASSERT_FALSE(gaveUp) << "state not reached";
}

}  // namespace tavri::test
