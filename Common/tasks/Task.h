#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

#include "Common/QtCallback.h"

/// A unit of background work for the task processor. Concrete tasks set their display name
/// in their constructor and report through `callback`; `run` may throw.
class Task {
public:
  Task();
  virtual ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  /// Runs on the processor's worker thread.
  virtual void run() = 0;

  void setName(const QString& name);
  QString getName() const;

  /// Progress, errors and the cancel flag of this task; lives on the thread that made the task.
  QtCallback callback;

private:
  QString name_;
};

Q_DECLARE_METATYPE(std::shared_ptr<Task>)
