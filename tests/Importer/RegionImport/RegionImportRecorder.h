#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavri/Callback.h"

namespace tavri::test {

/// A callback that keeps everything reported to it, in order; it can start cancelled.
class RegionImportRecorder : public Callback {
public:
  bool progress(double percent) override {
    progresses.push_back(percent);
    if (importing_) regionProgresses.push_back(percent);
    return cancelled;
  }
  void status(std::uint64_t, std::uint64_t, const std::string& text) override {
    statuses.push_back(text);
    importing_ = text == "Importing region";
  }
  void warning(const std::string& text) override { warnings.push_back(text); }
  void finished() override { ++finishedCount; }
  bool isCancelled() override { return cancelled; }

  std::vector<double> progresses;
  /// The progress reported under the status "Importing region", not the polygon trees'.
  std::vector<double> regionProgresses;
  std::vector<std::string> statuses;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  int finishedCount = 0;
  bool cancelled = false;

protected:
  void onError(const std::string& text) override { errors.push_back(text); }

private:
  bool importing_ = false;
};

}  // namespace tavri::test
