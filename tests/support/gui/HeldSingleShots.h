#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tavri::test {

/// Stands in for Qt's single-shot timer: keeps each delayed call with its delay until the test
/// runs it, so nothing hangs on the wall clock.
class HeldSingleShots {
public:
  using Timer = std::function<void(int milliseconds, std::function<void()> slot)>;

  /// The timer to inject; it keeps the calls in this object, which must outlive their owner's use of it.
  Timer timer() {
    return [this](int milliseconds, std::function<void()> slot) { pending_.emplace_back(milliseconds, std::move(slot)); };
  }
  /// The delays of the calls not run yet, in the order they were asked for.
  std::vector<int> delays() const {
    std::vector<int> result;
    for (const auto& entry : pending_) result.push_back(entry.first);
    return result;
  }
  /// Runs the calls held so far; those they ask for wait for the next run.
  void runAll() {
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& entry : due) entry.second();
  }
  /// Drops the held calls unrun (their owner is gone).
  void clear() { pending_.clear(); }

private:
  std::vector<std::pair<int, std::function<void()>>> pending_;
};

}  // namespace tavri::test
