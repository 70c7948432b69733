#pragma once

#include <QMetaType>
#include <QString>

#include <memory>
#include <mutex>

#include "Common/ErrorText.h"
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

  /// An error this task reported, as its user reads it: the processor's words for the failure
  /// of the last run (a full disk) with the reported text behind them; otherwise the text as
  /// ErrorText splits it.
  ErrorText describeError(const QString& reported) const;
  /// The processor's words for the failure of the run; empty where the error's own text says it.
  void setErrorWording(const QString& wording);

  /// Progress, errors and the cancel flag of this task; lives on the thread that made the task.
  QtCallback callback;

private:
  QString name_;
  // Written on the worker, read where the error arrives.
  mutable std::mutex errorMutex_;
  QString errorWording_;
};

Q_DECLARE_METATYPE(std::shared_ptr<Task>)
