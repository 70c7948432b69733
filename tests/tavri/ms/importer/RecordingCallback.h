#pragma once

#include <string>
#include <vector>

#include "tavri/Callback.h"

namespace tavri::ms::importer::test {

/// Records every report of an import step; asks to stop once cancelAfterProgress progress
/// reports have arrived (never when negative).
class RecordingCallback : public Callback {
public:
  bool progress(double percent) override {
    progress_.push_back(percent);
    return false;
  }
  void status(std::uint64_t, std::uint64_t, const std::string& text) override { statuses_.push_back(text); }
  void warning(const std::string& text) override { warnings_.push_back(text); }
  void finished() override { ++finished_; }
  bool isCancelled() override {
    return cancelAfterProgress_ >= 0 && static_cast<int>(progress_.size()) >= cancelAfterProgress_;
  }

  std::vector<double> progress_;
  std::vector<std::string> statuses_;
  std::vector<std::string> warnings_;
  std::vector<std::string> errors_;
  int finished_ = 0;
  int cancelAfterProgress_ = -1;

protected:
  void onError(const std::string& text) override { errors_.push_back(text); }
};

}  // namespace tavri::ms::importer::test
