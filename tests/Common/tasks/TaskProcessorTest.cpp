/*
 * Exercises the background worker that runs queued tasks one at a time. Scripted tasks and gates
 * hold the worker at a chosen point, a recorder puts the processor's signals from different
 * threads into one order, and captured log lines show what the signals do not, such as wake-ups
 * and sleep. The tests wait for a recorded event, a state or a log line before they check, not for
 * a set time. Stopping waits for the running task, so a task held by a gate must be released
 * before a stop can complete.
 */
#include "Common/tasks/TaskProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LogCapture.h"

namespace {

using testing::ElementsAre;

// Waits for a state the worker reaches by itself. The bound only turns a hang into a failure;
// no result depends on how long anything takes.
void taskProcessorTestWaitUntil(const std::function<bool()>& reached) {
  // The condition is polled on the test's thread while the worker changes the state behind it, so
  // it has to read that state in a thread-safe way. The ASSERT below leaves only this helper, not
  // the test that called it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!reached()) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "state not reached";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A task that does what the test hands it, e.g. waits for a gate the test opens.
class ScriptedTask : public Task {
public:
  ScriptedTask(const QString& name, std::function<void()> work) : work_(std::move(work)) {
    setName(name);
  }
  // An exception from work_ passes through unchanged, which is how the failure cases get one into
  // the worker.
  void run() override { work_(); }

private:
  std::function<void()> work_;
};

// The processor's signals and the tasks' errors in the order they happened, from any thread.
class TaskEvents {
public:
  explicit TaskEvents(TaskProcessor& processor) {
    // Builds one slot per signal with its label bound in, so that an event reads as label and task
    // name, for example "starting A".
    auto record = [this](const char* what) {
      return [this, what](std::shared_ptr<Task> task) {
        add(std::string(what) + " " + task->getName().toStdString());
      };
    };
    // A direct connection records in the emitting thread at the moment of the signal, which keeps
    // the true order. A queued one would need an event loop, and these tests run none.
    QObject::connect(&processor, &TaskProcessor::scheduledTask, &context_, record("scheduled"), Qt::DirectConnection);
    QObject::connect(&processor, &TaskProcessor::removedTask, &context_, record("removed"), Qt::DirectConnection);
    QObject::connect(&processor, &TaskProcessor::startingTask, &context_, record("starting"), Qt::DirectConnection);
    QObject::connect(&processor, &TaskProcessor::finishedTask, &context_, record("finished"), Qt::DirectConnection);
  }
  void watchErrors(Task& task) {
    // The name is copied now, so the slot need not touch the task when the error comes.
    const std::string name = task.getName().toStdString();
    QObject::connect(&task.callback, &QtCallback::errorOccured, &context_,
                     [this, name](const QString& text) { add("error " + name + ": " + text.toStdString()); },
                     Qt::DirectConnection);
  }
  void add(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
  }
  // Returns a copy, so the caller can search it without the lock while the worker goes on adding
  // events.
  std::vector<std::string> all() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  bool happened(const std::string& event) const {
    return position(event) < static_cast<std::ptrdiff_t>(all().size());
  }
  // Gives the index of the first match, or the number of events if there is none. An event
  // expected to come earlier but never recorded thus sits at the end and fails its EXPECT_LT.
  std::ptrdiff_t position(const std::string& event) const {
    const auto events = all();
    return std::find(events.begin(), events.end(), event) - events.begin();
  }

private:
  // The context of the connections: Qt cuts them when this object is destroyed.
  QObject context_;
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

// Holds a task until the test calls open.set_value(). It works once, as a second set_value() would
// throw.
struct Gate {
  std::promise<void> open;
  // Built from open, which must therefore stay declared before it.
  std::shared_future<void> opened = open.get_future().share();
  std::function<void()> wait() {
    // The function carries its own copy of the shared future, so it does not refer back to the
    // Gate.
    return [f = opened] { f.wait(); };
  }
};

// Picks the lines that begin with one of the kinds and keeps the log's order; rfind(kind, 0) == 0
// is a prefix test. No kind should be a prefix of another, or a line that matches both is listed
// twice.
std::vector<std::string> taskProcessorTestLines(const tavri::test::LogCapture& log, const std::vector<std::string>& kinds) {
  std::vector<std::string> result;
  for (const auto& line : log.messages("TaskProcessor")) {
    for (const auto& kind : kinds) {
      if (line.rfind(kind, 0) == 0) result.push_back(line);
    }
  }
  return result;
}

bool taskProcessorTestIdle(const TaskProcessor& processor) {
  // Both conditions are needed: the queue is already empty while the last task still runs.
  return processor.getQueuedTaskCount() == 0 && !processor.hasCurrentTask();
}

TEST(TaskProcessor, RunsTasksOneAfterAnotherInScheduleOrderAndWakesOnlyForAnEmptyQueue) {
  tavri::test::LogCapture log;
  TaskProcessor processor;
  TaskEvents events(processor);
  // X keeps the worker busy, so A and B meet a queue that only this thread changes.
  Gate gate;
  auto x = std::make_shared<ScriptedTask>("X", gate.wait());
  auto a = std::make_shared<ScriptedTask>("A", [] {});
  auto b = std::make_shared<ScriptedTask>("B", [] {});
  processor.schedule(x);
  // Until X has left the queue, A might be put behind it and cause no wake-up, and the expected
  // log lines would not hold.
  taskProcessorTestWaitUntil([&] { return events.happened("starting X"); });
  processor.schedule(a);
  processor.schedule(b);
  gate.open.set_value();
  taskProcessorTestWaitUntil([&] { return events.happened("finished B"); });

  // X and A each met an empty queue and woke the thread. B was queued behind A, so no wake-up line
  // precedes it.
  EXPECT_THAT(taskProcessorTestLines(log, {"Scheduled task", "Waking up"}),
              ElementsAre("Scheduled task \"X\"", "Waking up the thread", "Scheduled task \"A\"",
                          "Waking up the thread", "Scheduled task \"B\""));
  EXPECT_THAT(events.all(), ElementsAre("scheduled X", "starting X", "scheduled A", "scheduled B",
                                        "finished X", "starting A", "finished A", "starting B",
                                        "finished B"));
  // The worker's lines are compared apart from the scheduling lines, so the test does not depend
  // on how the two threads' lines interleave.
  EXPECT_THAT(taskProcessorTestLines(log, {"Processing task", "Finished task"}),
              ElementsAre("Processing task \"X\"", "Finished task \"X\"", "Processing task \"A\"",
                          "Finished task \"A\"", "Processing task \"B\"", "Finished task \"B\""));
}

// A finished task may hold a project open: the sleeping worker keeps none.
TEST(TaskProcessor, LetsGoOfAFinishedTaskBeforeItSleeps) {
  tavri::test::LogCapture log;
  TaskProcessor processor;
  auto task = std::make_shared<ScriptedTask>("A", [] {});
  // The only shared pointer of the test is moved into schedule() below, so expired() tells whether
  // the processor has let go of the task.
  const std::weak_ptr<Task> watched = task;
  processor.schedule(std::move(task));
  taskProcessorTestWaitUntil([&] {
    const auto lines = taskProcessorTestLines(log, {"Finished task", "Thread goes to sleep"});
    // Both of the last two lines are compared, because the worker may also have gone to sleep
    // before it got the task, and a sleep line alone would prove nothing.
    return lines.size() >= 2 && lines[lines.size() - 2] == "Finished task \"A\"" &&
           lines.back() == "Thread goes to sleep";
  });
  EXPECT_TRUE(watched.expired());
}

TEST(TaskProcessor, RemovesEveryQueuedEntryOnceAndLeavesTheRunningTaskAlone) {
  tavri::test::LogCapture log;
  TaskProcessor processor;
  TaskEvents events(processor);
  Gate gate;
  auto a = std::make_shared<ScriptedTask>("A", gate.wait());
  auto b = std::make_shared<ScriptedTask>("B", [] {});
  processor.schedule(a);
  taskProcessorTestWaitUntil([&] { return events.happened("starting A"); });
  EXPECT_EQ(processor.getQueuedTaskCount(), 0u);
  EXPECT_TRUE(processor.hasCurrentTask());

  processor.schedule(b);
  // The same task is queued twice on purpose: a single remove() takes out both entries but gives
  // only one signal and one log line.
  processor.schedule(b);
  EXPECT_EQ(processor.getQueuedTaskCount(), 2u);
  EXPECT_TRUE(processor.isQueued(b));
  EXPECT_EQ(processor.getQueuedTasks().size(), 2u);
  processor.remove(b);
  processor.remove(a);  // running: no line, no signal
  EXPECT_EQ(processor.getQueuedTaskCount(), 0u);
  EXPECT_FALSE(processor.isQueued(b));
  EXPECT_EQ(processor.getCurrentTask(), a);

  gate.open.set_value();
  taskProcessorTestWaitUntil([&] { return taskProcessorTestIdle(processor); });
  // Stopping waits for the worker, so no event can still be added when the list is compared.
  processor.stopThread();
  EXPECT_THAT(events.all(), ElementsAre("scheduled A", "starting A", "scheduled B", "scheduled B",
                                        "removed B", "finished A"));
  EXPECT_THAT(taskProcessorTestLines(log, {"Removed task"}), ElementsAre("Removed task \"B\""));
  EXPECT_FALSE(processor.getCurrentTask());
}

// errorLine is what the log gets and reported what the task's callback passes on. For
// runtime_error("t") the log reads Exception in task "A": t, while listeners get just t.
struct ThrowingCase {
  const char* name;
  std::function<void()> work;
  const char* errorLine;
  const char* reported;
};

class TaskProcessorFailure : public testing::TestWithParam<ThrowingCase> {};

TEST_P(TaskProcessorFailure, IsReportedThroughTheTaskAndTheNextTaskRuns) {
  tavri::test::LogCapture log;
  TaskProcessor processor;
  TaskEvents events(processor);
  auto a = std::make_shared<ScriptedTask>("A", GetParam().work);
  auto b = std::make_shared<ScriptedTask>("B", [] {});
  // Connected before the task is scheduled, or the worker could raise the error before anyone
  // listens.
  events.watchErrors(*a);
  processor.schedule(a);
  processor.schedule(b);
  taskProcessorTestWaitUntil([&] { return events.happened("finished B"); });

  EXPECT_TRUE(a->callback.hasError());
  EXPECT_FALSE(b->callback.hasError());
  // The error is out before the task counts as finished, and the worker survives it: B starts
  // afterwards as usual.
  EXPECT_LT(events.position(std::string("error A: ") + GetParam().reported), events.position("finished A"));
  EXPECT_LT(events.position("finished A"), events.position("starting B"));
  const auto lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("[TaskProcessor] [error]: ") + GetParam().errorLine),
            lines.end());
}

// The thrown 42 is no std::exception and has no text to pass on, so a fixed message is reported in
// its place.
INSTANTIATE_TEST_SUITE_P(
    Throwing, TaskProcessorFailure,
    testing::Values(ThrowingCase{"StandardException", [] { throw std::runtime_error("t"); },
                                 "Exception in task \"A\": t", "t"},
                    ThrowingCase{"AnythingElse", [] { throw 42; }, "Unknown exception in task \"A\"",
                                 "Unknown Error Occured!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TaskProcessor, StopLetsTheRunningTaskFinishAndQueuedOnesNeverRun) {
  tavri::test::LogCapture log;
  auto processor = std::make_unique<TaskProcessor>();
  TaskEvents events(*processor);
  Gate gate;
  auto a = std::make_shared<ScriptedTask>("A", gate.wait());
  auto b = std::make_shared<ScriptedTask>("B", [] {});
  processor->schedule(a);
  taskProcessorTestWaitUntil([&] { return events.happened("starting A"); });
  processor->schedule(b);

  // stopThread() blocks until A ends. Called on the test's own thread it would never return,
  // because the gate is opened only further down.
  std::thread stopper([&] {
    processor->stopThread();
    events.add("stopped");
  });
  // The gate opens only once the stop is under way, so it is the stop, and not chance, that keeps
  // B from starting.
  taskProcessorTestWaitUntil([&] { return !taskProcessorTestLines(log, {"Stopping the thread"}).empty(); });
  gate.open.set_value();
  stopper.join();

  EXPECT_LT(events.position("finished A"), events.position("stopped"));
  EXPECT_FALSE(events.happened("starting B"));
  EXPECT_TRUE(processor->isQueued(b));
  EXPECT_FALSE(processor->isRunning());
  const auto stopLines = taskProcessorTestLines(log, {"Stopping", "Stopped", "Thread function ended"});
  EXPECT_THAT(stopLines, ElementsAre("Stopping the thread", "Thread function ended", "Stopped"));
  processor->stopThread();  // a second stop does nothing
  EXPECT_EQ(taskProcessorTestLines(log, {"Stopping", "Stopped", "Thread function ended"}), stopLines);
}

TEST(TaskProcessor, StoppingRightAfterTheStartNeverHangs) {
  // The worker may be anywhere between its checks and its wait when the stop comes.
  for (int i = 0; i < 300; ++i) {
    // The constructor starts the worker and no task is queued, so the stop alone has to end its
    // wait. The many rounds let it hit the worker at different moments.
    TaskProcessor processor;
    processor.stopThread();
    EXPECT_FALSE(processor.isRunning());
  }
}

TEST(TaskProcessor, InstanceIsOneProcessWideProcessor) {
  EXPECT_EQ(&TaskProcessor::instance(), &TaskProcessor::instance());
  EXPECT_TRUE(TaskProcessor::instance().isRunning());
  // Qt must know the shared pointer type by name before signals that carry it can be queued to
  // another thread.
  EXPECT_TRUE(QMetaType::type("std::shared_ptr< Task >") != QMetaType::UnknownType);
}

}  // namespace
