/*
 * Folds the steps of an inner operation into one step of a parent callback. status() records the
 * inner step and its last index, and progress() scales by them, so a status report has to come
 * before the progress that belongs to it.
 */
#include "tavri/ForwardStepCallback.h"

namespace tavri {

ForwardStepCallback::ForwardStepCallback(Callback& parent, std::uint64_t lastStepIndex, std::uint64_t firstStep)
    : parent_(parent), lastStepIndex_(lastStepIndex), step_(firstStep) {}

bool ForwardStepCallback::progress(double percent) {
  // With a last sub-step index of 3 each sub-step is 25 wide, so 50 percent of sub-step 2 reports
  // 2 * 25 + 12.5 = 62.5.
  const double width = 100.0 / (static_cast<double>(lastSubStepIndex_) + 1.0);
  return parent_.progress(static_cast<double>(subStep_) * width + percent / 100.0 * width);
}

void ForwardStepCallback::status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) {
  subStep_ = step;
  lastSubStepIndex_ = lastStepIndex;
  parent_.status(step_, lastStepIndex_, text);
}

void ForwardStepCallback::warning(const std::string& text) { parent_.warning(text); }

// Not passed on, because the end of the inner operation is not the end of the parent's.
void ForwardStepCallback::finished() {}

bool ForwardStepCallback::isCancelled() { return parent_.isCancelled(); }

void ForwardStepCallback::nextStep(const std::string& text) {
  ++step_;
  parent_.status(step_, lastStepIndex_, text);
}

void ForwardStepCallback::onError(const std::string& text) { parent_.error(text); }

}  // namespace tavri
