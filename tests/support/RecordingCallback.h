#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tavri/Callback.h"

namespace tavri::test {

/// Records every report of a run and answers its questions (progress, isCancelled) by a rule.
/// Reports may come from several threads at once; read the records after the run.
class RecordingCallback : public Callback {
public:
  enum class Kind { Progress, Status, Warning, Error, Finished, IsCancelled };

  /// One report as the rule sees it; the counts include it.
  struct Report {
    Kind kind;
    double percent;  // of a progress report, else 0
    std::size_t reports;
    std::size_t progressReports;
    std::size_t cancelQueries;
    std::string text;  // of a status, warning or error

    bool isQuestion() const { return kind == Kind::Progress || kind == Kind::IsCancelled; }
    std::size_t questions() const { return progressReports + cancelQueries; }
  };

  /// Sees every report, under the callback's lock (it may read the records); its answer counts
  /// for the questions only. It may throw, or end the process.
  using Rule = std::function<bool(const Report&)>;

  /// Never asks to stop.
  RecordingCallback();
  explicit RecordingCallback(Rule rule);
  /// Answers the questions with the rule, which sees how many questions came before.
  explicit RecordingCallback(std::function<bool(int)> stopAtQuestion);

  /// The n-th progress report (from 1) answers true; the others and isCancelled false.
  static Rule atProgress(std::size_t n);
  /// The n-th isCancelled (from 1) answers true; the others and progress false.
  static Rule atQuery(std::size_t n);
  /// Every question from the n-th on (progress and isCancelled counted together, from 1; 0 never).
  static Rule fromQuestion(std::size_t n);
  /// isCancelled answers true once n progress reports came; progress itself false.
  static Rule cancelledAfterProgress(std::size_t n);

  void setRule(Rule rule);
  /// From now on every question answers true.
  void cancel();
  /// A true answer of the rule, to a question or any other report, then also cancels: every
  /// later question answers true.
  void setStayCancelled(bool stay);
  /// The n-th progress report (from 1) cancels: it and every later question answer true.
  void cancelFromProgress(std::size_t n);
  bool cancelled() const;

  bool progress(double percent) override;
  void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) override;
  void warning(const std::string& text) override;
  void finished() override;
  bool isCancelled() override;

  /// The progress reported after the first status with this text, up to the next status.
  std::vector<double> progressOfStep(const std::string& statusText) const;

  /// Every call in order: "progress 40", "status 1/3 <text>", "warning <text>", "error <text>",
  /// "finished", "isCancelled".
  std::vector<std::string> calls_;
  /// The calls without progress reports and cancellation queries.
  std::vector<std::string> events_;
  std::vector<double> progress_;
  /// The status texts alone.
  std::vector<std::string> statuses_;
  /// The statuses as "<step>/<last step index> <text>".
  std::vector<std::string> steps_;
  std::vector<std::string> warnings_;
  std::vector<std::string> errors_;
  int finished_ = 0;
  int cancelQueries_ = 0;
  /// Progress reports and cancellation queries.
  int questions_ = 0;
  /// Reports of every kind.
  std::uint64_t reports_ = 0;

protected:
  void onError(const std::string& text) override;

private:
  struct Step {
    std::string text;
    std::vector<double> progress;
  };

  bool record(Kind kind, double percent, std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text);

  mutable std::mutex mutex_;
  Rule rule_;
  bool stayCancelled_ = false;
  bool cancelled_ = false;
  std::vector<Step> stepProgress_;
};

}  // namespace tavri::test
