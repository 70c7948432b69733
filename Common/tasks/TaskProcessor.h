#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "Common/tasks/Task.h"

/// Runs tasks one at a time, in the order they were scheduled, on one worker thread.
/// `scheduledTask` and `removedTask` are emitted on the caller's thread with the queue locked:
/// receivers may call only `hasCurrentTask` and `getQueuedTaskCount`. `startingTask` and
/// `finishedTask` are emitted on the worker thread.
class TaskProcessor : public QObject {
  Q_OBJECT

public:
  /// The words a user reads for the exception a task's run threw (a full disk); empty where
  /// the exception's own text says it.
  using ErrorWording = std::function<QString(const std::exception&)>;

  /// The process-wide processor, created with its worker on first use.
  static TaskProcessor& instance();
  /// For every processor: the application knows the errors of the libraries below this one.
  /// The task's reported error and the log keep the exception's text either way.
  static void setErrorWording(ErrorWording wording);

  /// Starts the worker; the process-wide one comes from `instance`.
  TaskProcessor();
  ~TaskProcessor() override;

  /// Appends the task; the same task may be queued more than once.
  void schedule(std::shared_ptr<Task> task);
  /// Takes every queued entry of the task out; a running task is not affected.
  void remove(const std::shared_ptr<Task>& task);

  bool hasCurrentTask() const;
  std::size_t getQueuedTaskCount() const;
  bool isQueued(const std::shared_ptr<Task>& task) const;
  bool isCurrentTask(const std::shared_ptr<Task>& task) const;
  bool isRunning() const;
  std::list<std::shared_ptr<Task>> getQueuedTasks() const;
  std::shared_ptr<Task> getCurrentTask() const;

  void startThread();
  /// Lets a running task finish, then ends the worker; queued tasks never run.
  void stopThread();

Q_SIGNALS:
  void scheduledTask(std::shared_ptr<Task> task);
  void removedTask(std::shared_ptr<Task> task);
  void startingTask(std::shared_ptr<Task> task);
  void finishedTask(std::shared_ptr<Task> task);

private:
  void work();
  void runTask(const std::shared_ptr<Task>& task);

  std::list<std::shared_ptr<Task>> queue_;
  std::shared_ptr<Task> current_;
  mutable std::mutex mutex_;
  std::thread thread_;
  std::condition_variable wakeUp_;
  bool running_ = false;
  // Mirrors of the queue length and of current_, for callers that must not take the lock.
  std::atomic<std::size_t> queuedCount_{0};
  std::atomic<bool> hasCurrent_{false};
};
