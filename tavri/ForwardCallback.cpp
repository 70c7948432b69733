/*
 * Presents a part of a larger operation to the parent as some of its steps. Warnings, errors and
 * cancellation always pass through, while finished is swallowed because the parent's operation may
 * go on.
 */
#include "tavri/ForwardCallback.h"

namespace tavri {

ForwardCallback::ForwardCallback(Callback& parent, std::int32_t lastStepIndex, std::int32_t stepOffset)
    : parent_(parent), lastStepIndex_(lastStepIndex), stepOffset_(stepOffset) {}

bool ForwardCallback::progress(double percent) {
  if (forwardProgress_) return parent_.progress(percent);
  // Even with progress muted, the caller still learns of a cancel.
  return parent_.isCancelled();
}

void ForwardCallback::status(std::uint64_t step, std::uint64_t, const std::string& text) {
  if (!forwardStatus_) return;
  // Widening through the signed type keeps negative offsets working by wrap-around: step 5 with
  // offset -2 becomes 3.
  parent_.status(step + static_cast<std::uint64_t>(static_cast<std::int64_t>(stepOffset_)),
                 static_cast<std::uint64_t>(static_cast<std::int64_t>(lastStepIndex_)), text);
}

void ForwardCallback::warning(const std::string& text) { parent_.warning(text); }

void ForwardCallback::finished() {}

bool ForwardCallback::isCancelled() { return parent_.isCancelled(); }

void ForwardCallback::onError(const std::string& text) { parent_.error(text); }

}  // namespace tavri
