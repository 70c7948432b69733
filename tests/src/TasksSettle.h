#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Common/tasks/TaskProcessor.h"

namespace tavri::test {

/// Waits until the tasks an open started (the root region's mean spectrum) have finished and
/// their results reached the window; the bound of two minutes only turns a hang into a failure.
inline void settleTasks() {
  const auto& processor = TaskProcessor::instance();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (processor.getQueuedTaskCount() != 0 || processor.hasCurrentTask()) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the open's tasks did not end";
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  QCoreApplication::processEvents();
}

}  // namespace tavri::test
