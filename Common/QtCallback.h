#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "tavri/Callback.h"

/// The library's progress callback as signals, for widgets on the GUI thread.
/// Signals are emitted on the reporting thread; receivers on the GUI thread get queued calls.
/// At most one progress signal per 100 ms leaves it; the cancel flag may be set from the
/// GUI thread while work polls it on another.
class QtCallback : public QObject, public tavri::Callback {
  Q_OBJECT

public:
  /// Milliseconds of a monotonic clock; the throttle measures with it.
  using Clock = std::function<qint64()>;
  /// How the work waits while it is held: it is handed the wait itself, which returns once the
  /// callback is released (tests learn so when the work waits).
  using HoldWait = std::function<void(const std::function<void()>& waitForRelease)>;

  explicit QtCallback(QObject* parent = nullptr);
  /// With another clock than the elapsed-time timer (tests).
  QtCallback(QObject* parent, Clock clock);
  ~QtCallback() override;

  /// Emits progressChanged when more than 100 ms have passed since the last one emitted;
  /// returns the cancel state either way.
  bool progress(double percent) override;
  void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) override;
  void warning(const std::string& text) override;
  void finished() override;
  bool isCancelled() override;
  /// Back to the created state: not cancelled, no error (the throttle keeps running).
  void clear() override;

  /// While held, work on another thread than this object's waits at its next progress or
  /// cancellation check until released; this object's own thread never waits.
  void hold();
  void release();
  void setHoldWait(HoldWait wait);

public Q_SLOTS:
  void setCancelled(bool b = true);

Q_SIGNALS:
  void progressChanged(double percent);
  void statusChanged(int step, int of, QString desc);
  void finishedWork();
  void warningOccured(QString desc);
  void errorOccured(QString desc);

protected:
  void onError(const std::string& text) override;

private:
  void waitWhileHeld();

  std::atomic<bool> cancelled_{false};
  std::mutex holdMutex_;
  std::condition_variable released_;
  // Read without the lock on the work's every check; changed under it.
  std::atomic<bool> held_{false};
  HoldWait holdWait_;
  QElapsedTimer timer_;
  Clock clock_;
  qint64 lastReport_ = 0;
};
