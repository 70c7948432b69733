/*
 * Funnels every callback method into record(), which logs the report, builds a Report with counts
 * that include it, and asks the rule for an answer. Only progress and isCancelled return that
 * answer to the caller. A single mutex guards the records, the rule and the cancel flags, so
 * reports from several threads get a definite order. The static factories build rules that hold no
 * state of their own and decide from the counts in the Report.
 */
#include "tests/support/RecordingCallback.h"

#include <locale>
#include <sstream>
#include <utility>

namespace tavri::test {

RecordingCallback::RecordingCallback() : rule_([](const Report&) { return false; }) {}

RecordingCallback::RecordingCallback(Rule rule) : rule_(std::move(rule)) {}

RecordingCallback::RecordingCallback(std::function<bool(int)> stopAtQuestion)
    : rule_([stopAtQuestion = std::move(stopAtQuestion)](const Report& report) {
        // questions() already counts the current one, so subtracting 1 gives those before it: the
        // first question passes 0.
        return report.isQuestion() && stopAtQuestion(static_cast<int>(report.questions()) - 1);
      }) {}

RecordingCallback::Rule RecordingCallback::atProgress(std::size_t n) {
  return [n](const Report& report) { return report.kind == Kind::Progress && report.progressReports == n; };
}

RecordingCallback::Rule RecordingCallback::atQuery(std::size_t n) {
  return [n](const Report& report) { return report.kind == Kind::IsCancelled && report.cancelQueries == n; };
}

RecordingCallback::Rule RecordingCallback::fromQuestion(std::size_t n) {
  // Without the n > 0 test, 0 would match every question, as any count is at least 0.
  return [n](const Report& report) { return n > 0 && report.isQuestion() && report.questions() >= n; };
}

RecordingCallback::Rule RecordingCallback::cancelledAfterProgress(std::size_t n) {
  return [n](const Report& report) { return report.kind == Kind::IsCancelled && report.progressReports >= n; };
}

void RecordingCallback::setRule(Rule rule) {
  const std::lock_guard<std::mutex> lock(mutex_);
  rule_ = std::move(rule);
}

void RecordingCallback::cancel() {
  const std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
}

void RecordingCallback::setStayCancelled(bool stay) {
  const std::lock_guard<std::mutex> lock(mutex_);
  stayCancelled_ = stay;
}

// With n = 3 the third progress report answers true and sets cancelled_, so the fourth answers
// true although the rule no longer matches.
void RecordingCallback::cancelFromProgress(std::size_t n) {
  setRule(atProgress(n));
  setStayCancelled(true);
}

bool RecordingCallback::cancelled() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return cancelled_;
}

bool RecordingCallback::progress(double percent) { return record(Kind::Progress, percent, 0, 0, ""); }

void RecordingCallback::status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) {
  record(Kind::Status, 0.0, step, lastStepIndex, text);
}

void RecordingCallback::warning(const std::string& text) { record(Kind::Warning, 0.0, 0, 0, text); }

void RecordingCallback::finished() { record(Kind::Finished, 0.0, 0, 0, ""); }

bool RecordingCallback::isCancelled() { return record(Kind::IsCancelled, 0.0, 0, 0, ""); }

void RecordingCallback::onError(const std::string& text) { record(Kind::Error, 0.0, 0, 0, text); }

std::vector<double> RecordingCallback::progressOfStep(const std::string& statusText) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  // The first match wins when a status text repeats; an unknown text gives an empty list.
  for (const auto& step : stepProgress_) {
    if (step.text == statusText) return step.progress;
  }
  return {};
}

bool RecordingCallback::record(Kind kind, double percent, std::uint64_t step, std::uint64_t lastStepIndex,
                               const std::string& text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++reports_;
  switch (kind) {
    case Kind::Progress: {
      std::ostringstream line;
      // Keeps the decimal point a point whatever the global locale is, so expected strings match.
      line.imbue(std::locale::classic());
      line << "progress " << percent;
      calls_.push_back(line.str());
      progress_.push_back(percent);
      // Progress that arrives before the first status belongs to no step and is kept in progress_
      // only.
      if (!stepProgress_.empty()) stepProgress_.back().progress.push_back(percent);
      ++questions_;
      break;
    }
    case Kind::IsCancelled:
      calls_.emplace_back("isCancelled");
      ++cancelQueries_;
      ++questions_;
      break;
    case Kind::Status:
      statuses_.push_back(text);
      steps_.push_back(std::to_string(step) + "/" + std::to_string(lastStepIndex) + " " + text);
      stepProgress_.push_back({text, {}});
      events_.push_back("status " + steps_.back());
      break;
    case Kind::Warning:
      warnings_.push_back(text);
      events_.push_back("warning " + text);
      break;
    case Kind::Error:
      errors_.push_back(text);
      events_.push_back("error " + text);
      break;
    case Kind::Finished:
      ++finished_;
      events_.emplace_back("finished");
      break;
  }
  // The kinds that are not questions have just appended to events_, so its last element is this
  // report.
  if (kind != Kind::Progress && kind != Kind::IsCancelled) calls_.push_back(events_.back());
  const Report report{kind, percent, reports_, progress_.size(), static_cast<std::size_t>(cancelQueries_), text};
  // The mutex is still held and is not recursive: a rule must not call setRule(), cancel(),
  // cancelled() or a reporting method of this object.
  const bool stop = rule_(report);
  // A true answer to a status or warning returns false here but still cancels the questions that
  // follow.
  if (stop && stayCancelled_) cancelled_ = true;
  return report.isQuestion() && (stop || cancelled_);
}

}  // namespace tavri::test
