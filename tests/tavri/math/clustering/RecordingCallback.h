#pragma once

#include <string>
#include <vector>

#include "tavri/Callback.h"

namespace tavri::math::clustering::test {

/// Records the status texts and finished reports of a run and, on request, asks it to stop
/// from the n-th cancellation question (progress or isCancelled) on.
class RecordingCallback : public Callback {
public:
  bool progress(double) override { return answerCancel(); }
  void status(std::uint64_t, std::uint64_t, const std::string& text) override { statuses_.push_back(text); }
  void warning(const std::string&) override {}
  void finished() override { ++finished_; }
  bool isCancelled() override { return answerCancel(); }

  void cancelFromQuestion(int question) { cancelFrom_ = question; }

  std::vector<std::string> statuses_;
  int finished_ = 0;

protected:
  void onError(const std::string&) override {}

private:
  bool answerCancel() { return cancelFrom_ > 0 && ++questions_ >= cancelFrom_; }

  int cancelFrom_ = 0;
  int questions_ = 0;
};

}  // namespace tavri::math::clustering::test
