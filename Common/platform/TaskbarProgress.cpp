/*
 * Holds the progress state in memory and keeps the value inside the range.
 */
#include "Common/platform/TaskbarProgress.h"

#include <algorithm>

TaskbarProgress::TaskbarProgress(QObject* parent) : QObject(parent) {}

void TaskbarProgress::setWindow(QWindow* window) {
  window_ = window;
}

void TaskbarProgress::setRange(int minimum, int maximum) {
  minimum_ = minimum;
  // A maximum below the minimum gives way: 10 to 5 becomes 10 to 10, and the value follows to 10.
  maximum_ = std::max(minimum, maximum);
  value_ = std::clamp(value_, minimum_, maximum_);
}

void TaskbarProgress::setValue(int value) {
  value_ = std::clamp(value, minimum_, maximum_);
}

void TaskbarProgress::show() {
  visible_ = true;
}

void TaskbarProgress::hide() {
  visible_ = false;
}
