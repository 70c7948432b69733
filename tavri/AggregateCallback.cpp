/*
 * Fans each report out to the members in turn and combines their answers: one cancelled member
 * cancels the whole, and an empty aggregate is never cancelled.
 */
#include "tavri/AggregateCallback.h"

namespace tavri {

bool AggregateCallback::progress(double percent) {
  for (Callback& member : members_) member.progress(percent);
  // Asked only after every member has had the percentage.
  return isCancelled();
}

void AggregateCallback::status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) {
  for (Callback& member : members_) member.status(step, lastStepIndex, text);
}

void AggregateCallback::warning(const std::string& text) {
  for (Callback& member : members_) member.warning(text);
}

void AggregateCallback::finished() {
  for (Callback& member : members_) member.finished();
}

bool AggregateCallback::isCancelled() {
  for (Callback& member : members_) {
    if (member.isCancelled()) return true;
  }
  return false;
}

void AggregateCallback::onError(const std::string& text) {
  // Calls error, not onError, so that each member also sets its own error flag.
  for (Callback& member : members_) member.error(text);
}

}  // namespace tavri
