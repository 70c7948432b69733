#pragma once

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include "Common/tasks/TaskProcessor.h"

namespace tavri::bench {

/// Processes events until the task processor has no task queued or running: the background
/// work an opening started (the root region's mean spectrum, the m/z images) ends first.
inline void waitForGuiTasks() {
  const auto& processor = TaskProcessor::instance();
  while (processor.getQueuedTaskCount() > 0 || processor.hasCurrentTask()) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  QCoreApplication::processEvents();
}

}  // namespace tavri::bench
