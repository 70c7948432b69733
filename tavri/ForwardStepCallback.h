#pragma once

#include <cstdint>

#include "tavri/Callback.h"

namespace tavri {

/// Maps the steps and progress of an inner operation onto one step of its parent:
/// an inner operation of n + 1 steps fills the parent's current step from 0 to 100.
class ForwardStepCallback : public Callback {
public:
  ForwardStepCallback(Callback& parent, std::uint64_t lastStepIndex, std::uint64_t firstStep);

  bool progress(double percent) override;
  void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) override;
  void warning(const std::string& text) override;
  void finished() override;
  bool isCancelled() override;

  /// Advances the parent to its next step.
  void nextStep(const std::string& text);

protected:
  void onError(const std::string& text) override;

private:
  Callback& parent_;
  std::uint64_t lastStepIndex_;
  std::uint64_t step_;
  std::uint64_t subStep_ = 0;
  std::uint64_t lastSubStepIndex_ = 0;
};

}  // namespace tavri
