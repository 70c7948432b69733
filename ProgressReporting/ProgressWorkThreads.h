#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

/// Threads kept for background work: a work that starts finds the thread of an earlier one
/// waiting instead of paying for a thread's start and end (an ion image's read, a fraction of a
/// millisecond, paid about as much for both). A work started while every kept thread is busy (a
/// run inside another run's dialog) gets a thread of its own, which is kept afterwards too.
class ProgressWorkThreads {
public:
  ProgressWorkThreads() = default;
  /// Waits for the works already started, then ends the threads.
  ~ProgressWorkThreads();
  ProgressWorkThreads(const ProgressWorkThreads&) = delete;
  ProgressWorkThreads& operator=(const ProgressWorkThreads&) = delete;

  /// The program's threads; they are never ended, as a process ends its threads when it exits.
  static ProgressWorkThreads& shared();

  /// Runs the work on a kept or a new thread. The future is ready once the work has returned and
  /// its function object is destroyed. The work must not throw.
  std::future<void> start(std::function<void()> work);

  /// Ends the threads that wait for work, once they have; busy ones go on and are kept. glibc
  /// gives a thread the heap of the thread that ended last, and a kept thread keeps the heap it
  /// got, into which that heap's earlier owner's objects go on being freed: after a project is
  /// left, every later read sorted those blocks again (milliseconds per image).
  void endIdleThreads();

  /// How many threads there are, busy or waiting.
  std::size_t threadCount() const;

private:
  struct Job {
    std::function<void()> work;
    std::promise<void> done;
  };
  void serve();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  // Threads that are free and not yet promised to a job in the queue.
  std::size_t free_ = 0;
  // Waiting threads asked to end, and those that have, to be joined.
  std::size_t toEnd_ = 0;
  std::vector<std::thread::id> ended_;
  std::condition_variable endedChanged_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};
