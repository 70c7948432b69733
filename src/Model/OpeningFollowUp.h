#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QEvent;

/// Work an opening holds back until its project is on the screen: the project's flush and the
/// root region's mean-spectrum task, whose snapshot copies every region. Once released, the work
/// runs after the window's pending layouts and paints, and before any input reaches the
/// program (a key, a click, a wheel turn, a drop): whatever the user does first finds the
/// project as a held-back opening would have left it. A shortcut's key or a window's close may
/// leave the project: then the work kept on leaving runs at once and the rest at the end of that
/// event, unless the leaving has set it aside meanwhile.
class OpeningFollowUp : public QObject {
  Q_OBJECT

public:
  /// What becomes of held work when the user leaves the project before it ran.
  enum class OnLeave { RUN = 0, DROP = 1 };

  /// The user leaving the project for the length of a scope: what its opening still holds back
  /// is set aside (its flush runs, its task is not made, so the leaving is not refused for it)
  /// and is held again when the project stays after all. A project that went has dropped it.
  class Leaving {
  public:
    explicit Leaving(OpeningFollowUp& followUp) : followUp_(followUp) { followUp_.leave(); }
    ~Leaving() { followUp_.stay(); }
    Leaving(const Leaving&) = delete;
    Leaving& operator=(const Leaving&) = delete;

  private:
    OpeningFollowUp& followUp_;
  };

  explicit OpeningFollowUp(QObject* parent = nullptr);
  ~OpeningFollowUp() override;

  /// From now on `add` holds work back instead of letting it run.
  void hold();
  bool isHolding() const { return holding_; }
  /// Holds the work while holding, and work dropped on leaving while set aside; a later work of
  /// the same key replaces an earlier one, so that each runs once. False otherwise: the caller
  /// does the work now.
  bool add(const void* key, std::function<void()> work, OnLeave onLeave = OnLeave::RUN);
  /// Stops holding and runs the held work at the next turn of the event loop, after what is
  /// to be laid out and painted, or at the first input before that. Work set aside by `leave`
  /// is held again.
  void release();
  /// Runs the held work now (once: later calls find nothing). Work that throws stops the rest,
  /// which is dropped, and the exception passes on.
  void run();
  /// The user leaves the project: the work kept on leaving runs now, the rest is set aside
  /// unrun until `release` (the project stays after all) or `discard` (it goes). A leaving is
  /// then never refused for a task that its own input would have made.
  void leave();
  /// The user stays in the project after `leave` after all: the work set aside is held again,
  /// as `release` holds it. Nothing when nothing is set aside (the project went, or a new
  /// opening holds its own).
  void stay();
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
  void runKeptOnLeaving();
  void watchInput(bool on);

  struct Held {
    const void* key;
    std::function<void()> work;
    OnLeave onLeave;
  };
  std::vector<Held> work_;
  bool holding_ = false;
  bool watching_ = false;
  bool setAside_ = false;
  bool endOfEventPosted_ = false;
};
