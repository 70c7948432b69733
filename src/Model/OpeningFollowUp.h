#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QEvent;

/// Work an opening holds back until its project is on the screen: the project's flush and the
/// root region's mean-spectrum task, whose snapshot copies every region. Once released, the work
/// runs after the window's pending layouts and paints, and before any input reaches the
/// program (a key, a click, a wheel turn, a drop, a window's close): whatever the user does
/// first finds the project as a held-back opening would have left it.
class OpeningFollowUp : public QObject {
  Q_OBJECT

public:
  explicit OpeningFollowUp(QObject* parent = nullptr);
  ~OpeningFollowUp() override;

  /// From now on `add` holds work back instead of letting it run.
  void hold();
  bool isHolding() const { return holding_; }
  /// Holds the work while holding; a later work of the same key replaces an earlier one, so
  /// that each runs once. False when not holding: the caller does the work now.
  bool add(const void* key, std::function<void()> work);
  /// Stops holding and runs the held work at the next turn of the event loop, after what is
  /// to be laid out and painted, or at the first input before that.
  void release();
  /// Runs the held work now (once: later calls find nothing). Work that throws stops the rest,
  /// which is dropped, and the exception passes on.
  void run();
  bool isPending() const { return !work_.empty(); }
  /// Drops the held work unrun and stops holding.
  void discard();

Q_SIGNALS:
  /// The held work has run.
  void ran();

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void watchInput(bool on);

  struct Held {
    const void* key;
    std::function<void()> work;
  };
  std::vector<Held> work_;
  bool holding_ = false;
  bool watching_ = false;
};
