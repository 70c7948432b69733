#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tavri/Callback.h"

namespace tavri::ms::algorithms::test {

// Records every report; answers the cancellation query (and the progress report) with the
// given rule, which sees how many queries came before.
class RecordingCallback : public Callback {
public:
  explicit RecordingCallback(std::function<bool(int)> cancelAfter = [](int) { return false; })
      : cancelAfter_(std::move(cancelAfter)) {}

  bool progress(double percent) override {
    progress_.push_back(percent);
    return ask();
  }
  void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) override {
    statusTexts_.push_back(text);
  }
  void warning(const std::string& text) override { warnings_.push_back(text); }
  void finished() override { ++finished_; }
  bool isCancelled() override { return ask(); }

  std::vector<double> progress_;
  std::vector<std::string> statusTexts_;
  std::vector<std::string> warnings_;
  std::vector<std::string> errors_;
  int finished_ = 0;
  int queries_ = 0;

protected:
  void onError(const std::string& text) override { errors_.push_back(text); }

private:
  bool ask() { return cancelAfter_(queries_++); }

  std::function<bool(int)> cancelAfter_;
};

}  // namespace tavri::ms::algorithms::test
