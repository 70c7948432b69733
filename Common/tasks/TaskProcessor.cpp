/*
 * Runs queued tasks one after another on a worker thread. schedule appends under mutex_ and wakes
 * the worker; work moves the front task into current_, runs it through runTask without the lock
 * and sleeps when the queue is empty. A task that throws gets its user wording, then its error
 * callback, and the worker goes on. The wording function is shared by all processors and has a
 * mutex of its own.
 */
#include "Common/tasks/TaskProcessor.h"

#include <exception>
#include <mutex>
#include <utility>

#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger& taskProcessorLog() {
  static const tavri::utils::Logger logger("TaskProcessor");
  return logger;
}

std::string taskProcessorQuoted(const std::shared_ptr<Task>& task) {
  return "\"" + task->getName().toStdString() + "\"";
}

struct TaskProcessorWording {
  std::mutex mutex;
  TaskProcessor::ErrorWording wording;
};

TaskProcessorWording& taskProcessorWording() {
  static TaskProcessorWording installed;
  return installed;
}

// The installed words for the error; none where there are none or finding them failed, so
// that the failure is still reported.
QString taskProcessorWordingOf(const std::exception& error) {
  try {
    auto& installed = taskProcessorWording();
    const std::lock_guard<std::mutex> lock(installed.mutex);
    // Called with the mutex held, so an installed function must not call setErrorWording itself:
    // the mutex is not recursive.
    return installed.wording ? installed.wording(error) : QString();
  } catch (const std::exception& e) {
    taskProcessorLog().error() << "Cannot word the error of a task: " << e.what();
  } catch (...) {
    taskProcessorLog().error() << "Cannot word the error of a task";
  }
  return QString();
}

}  // namespace

TaskProcessor& TaskProcessor::instance() {
  static TaskProcessor processor;
  return processor;
}

void TaskProcessor::setErrorWording(ErrorWording wording) {
  auto& installed = taskProcessorWording();
  const std::lock_guard<std::mutex> lock(installed.mutex);
  installed.wording = std::move(wording);
}

TaskProcessor::TaskProcessor() {
  // Made before the processor, the wording outlives it: a task that fails while the
  // processor's destructor waits for it still finds it.
  taskProcessorWording();
  // Queued connections copy the argument by its registered type, which receivers on another thread
  // than the emitting one depend on.
  qRegisterMetaType<std::shared_ptr<Task>>("std::shared_ptr< Task >");
  startThread();
}

TaskProcessor::~TaskProcessor() {
  // Joins the worker while the queue, mutex and condition it uses still exist.
  stopThread();
}

void TaskProcessor::schedule(std::shared_ptr<Task> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(task);
  // Updated before the signal, so a receiver that reads getQueuedTaskCount already sees the new
  // length.
  queuedCount_ = queue_.size();
  taskProcessorLog().info() << "Scheduled task " << taskProcessorQuoted(task);
  Q_EMIT scheduledTask(task);
  // Only the step from empty to one entry can find the worker asleep. With two or more it is busy
  // or has already been notified.
  if (queue_.size() == 1) {
    taskProcessorLog().info() << "Waking up the thread";
    wakeUp_.notify_one();
  }
}

void TaskProcessor::remove(const std::shared_ptr<Task>& task) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t before = queue_.size();
  // Drops every equal entry, yet a single removedTask follows: removing A from A, B, A leaves a
  // count of 1 and emits once.
  queue_.remove(task);
  queuedCount_ = queue_.size();
  if (queue_.size() != before) {
    taskProcessorLog().info() << "Removed task " << taskProcessorQuoted(task);
    Q_EMIT removedTask(task);
  }
}

bool TaskProcessor::hasCurrentTask() const {
  return hasCurrent_;
}

std::size_t TaskProcessor::getQueuedTaskCount() const {
  return queuedCount_;
}

bool TaskProcessor::isQueued(const std::shared_ptr<Task>& task) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& queued : queue_) {
    if (queued == task) return true;
  }
  return false;
}

bool TaskProcessor::isCurrentTask(const std::shared_ptr<Task>& task) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first test makes a null task give false while nothing runs, where two null pointers would
  // compare equal.
  return current_ && current_ == task;
}

bool TaskProcessor::isRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

std::list<std::shared_ptr<Task>> TaskProcessor::getQueuedTasks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, which may be out of date as soon as the lock is released.
  return queue_;
}

std::shared_ptr<Task> TaskProcessor::getCurrentTask() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

void TaskProcessor::startThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second worker would break the one-at-a-time order, and assigning to a joinable std::thread
    // ends the program.
    if (running_) return;
  }
  taskProcessorLog().info() << "Starting the thread";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the thread exists; otherwise work could read false and leave at once.
    running_ = true;
  }
  thread_ = std::thread([this] { work(); });
  taskProcessorLog().info() << "Started";
}

void TaskProcessor::stopThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
  }
  taskProcessorLog().info() << "Stopping the thread";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Changed under the mutex, so it cannot slip in between the worker's test of the condition and
    // its sleep.
    running_ = false;
  }
  wakeUp_.notify_all();
  // Waits for a running task to return, so this must not be called on the worker thread.
  if (thread_.joinable()) thread_.join();
  taskProcessorLog().info() << "Stopped";
}

void TaskProcessor::work() {
  taskProcessorLog().info() << "Thread function started";
  while (true) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!running_) break;
    }
    taskProcessorLog().info() << "Checking for new task";
    std::shared_ptr<Task> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!queue_.empty()) {
        task = queue_.front();
        queue_.pop_front();
        // Set under the same lock as the pop, so the locked getters see the task either queued or
        // current, never in neither place.
        current_ = task;
        queuedCount_ = queue_.size();
        hasCurrent_ = true;
      }
    }
    if (task) {
      // Run without the lock, so a task may schedule others and callers are not blocked meanwhile.
      runTask(task);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared after finishedTask, so a receiver connected directly still finds the task
        // current.
        current_.reset();
        hasCurrent_ = false;
      }
      // Not kept while the thread sleeps: a finished task may hold a project open.
      task.reset();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (queue_.empty() && running_) {
      taskProcessorLog().info() << "Thread goes to sleep";
      // With the condition: a stop or a task that came between the checks is never missed.
      wakeUp_.wait(lock, [this] { return !running_ || !queue_.empty(); });
    }
  }
  taskProcessorLog().info() << "Thread function ended";
}

void TaskProcessor::runTask(const std::shared_ptr<Task>& task) {
  taskProcessorLog().info() << "Processing task " << taskProcessorQuoted(task);
  Q_EMIT startingTask(task);
  // A run that fails again in another way is told in its own words.
  task->setErrorWording(QString());
  // An exception that left the thread function would end the program, so nothing thrown by run
  // gets past here.
  try {
    task->run();
  } catch (const std::exception& e) {
    taskProcessorLog().error() << "Exception in task " << taskProcessorQuoted(task) << ": " << e.what();
    // Set before the error is reported, so that describeError finds the words when the error
    // arrives.
    task->setErrorWording(taskProcessorWordingOf(e));
    task->callback.error(e.what());
  } catch (...) {
    taskProcessorLog().error() << "Unknown exception in task " << taskProcessorQuoted(task);
    task->callback.error("Unknown Error Occured!");
  }
  // Reached after success and failure alike, so it pairs with startingTask but does not tell how
  // the run ended.
  Q_EMIT finishedTask(task);
  taskProcessorLog().info() << "Finished task " << taskProcessorQuoted(task);
}
