#pragma once

#include <QAbstractButton>
#include <QObject>
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

#include "Common/tasks/Task.h"
#include "Common/tasks/TaskProcessor.h"
#include "TaskWorkerGate.h"

namespace tavri::bench {

/// Times a click on a filled dialog's OK to the scheduled task, once per iteration. The task
/// waits behind a gate and is taken off the queue again: its run is not what is measured.
inline void benchOkToScheduledTask(benchmark::State& state, QAbstractButton& ok) {
  std::shared_ptr<Task> scheduled;
  const auto connection = QObject::connect(&TaskProcessor::instance(), &TaskProcessor::scheduledTask,
                                           [&](std::shared_ptr<Task> task) { scheduled = std::move(task); });
  {
    TaskWorkerGate gate;
    for (auto _ : state) {
      ok.click();
      state.PauseTiming();
      if (!scheduled) state.SkipWithError("nothing was scheduled");
      TaskProcessor::instance().remove(scheduled);
      scheduled.reset();
      state.ResumeTiming();
    }
  }
  QObject::disconnect(connection);
}

}  // namespace tavri::bench
