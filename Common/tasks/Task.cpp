/*
 * Keeps a task's name and, under a mutex, the wording of its last failure, which describeError
 * passes to ErrorText together with the reported text.
 */
#include "Common/tasks/Task.h"

Task::Task() : callback(nullptr) {}

Task::~Task() = default;

void Task::setName(const QString& name) {
  name_ = name;
}

QString Task::getName() const {
  return name_;
}

ErrorText Task::describeError(const QString& reported) const {
  const std::lock_guard<std::mutex> lock(errorMutex_);
  if (errorWording_.isEmpty()) return ErrorText(reported);
  return ErrorText(errorWording_, reported);
}

void Task::setErrorWording(const QString& wording) {
  const std::lock_guard<std::mutex> lock(errorMutex_);
  errorWording_ = wording;
}
