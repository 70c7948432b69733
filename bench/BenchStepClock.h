#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "tavri/Callback.h"

namespace tavri::bench {

/// Notes when each status step of a run of `steps` steps begins, so that its phases can be timed
/// apart; statuses of other counts (an algorithm's own, inside a step) are left out.
class BenchStepClock : public Callback {
public:
  explicit BenchStepClock(std::uint64_t steps) : steps_(steps) {}

  bool progress(double) override { return false; }
  void status(std::uint64_t step, std::uint64_t steps, const std::string&) override {
    if (steps == steps_) starts_.emplace(step, std::chrono::steady_clock::now());
  }
  void warning(const std::string&) override {}
  void finished() override { end_ = std::chrono::steady_clock::now(); }
  bool isCancelled() override { return false; }

  void reset() { starts_.clear(); }
  /// Seconds from the start of step `from` to the start of step `to`, or to the end when step
  /// `to` did not begin (past the last step).
  double seconds(std::uint64_t from, std::uint64_t to) const {
    const auto begin = starts_.find(from);
    if (begin == starts_.end()) return 0.0;
    const auto stop = starts_.find(to);
    return std::chrono::duration<double>((stop == starts_.end() ? end_ : stop->second) - begin->second).count();
  }

protected:
  void onError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }

private:
  std::uint64_t steps_;
  std::map<std::uint64_t, std::chrono::steady_clock::time_point> starts_;
  std::chrono::steady_clock::time_point end_;
};

}  // namespace tavri::bench
