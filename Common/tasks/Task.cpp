#include "Common/tasks/Task.h"

Task::Task() : callback(nullptr) {}

Task::~Task() = default;

void Task::setName(const QString& name) {
  name_ = name;
}

QString Task::getName() const {
  return name_;
}
