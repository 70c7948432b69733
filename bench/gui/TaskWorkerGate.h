#pragma once

#include <future>
#include <memory>
#include <utility>

#include "Common/tasks/Task.h"
#include "Common/tasks/TaskProcessor.h"

namespace tavri::bench {

/// Keeps the task worker busy until it goes: what is scheduled meanwhile waits in the queue.
class TaskWorkerGate {
public:
  TaskWorkerGate() { TaskProcessor::instance().schedule(std::make_shared<Waiting>(open_.get_future().share())); }
  ~TaskWorkerGate() { open_.set_value(); }
  TaskWorkerGate(const TaskWorkerGate&) = delete;
  TaskWorkerGate& operator=(const TaskWorkerGate&) = delete;

private:
  class Waiting : public Task {
  public:
    explicit Waiting(std::shared_future<void> open) : open_(std::move(open)) { setName("Gate"); }
    void run() override { open_.wait(); }

  private:
    std::shared_future<void> open_;
  };
  std::promise<void> open_;
};

}  // namespace tavri::bench
