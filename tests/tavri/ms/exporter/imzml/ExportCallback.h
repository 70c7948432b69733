#pragma once

#include <string>
#include <vector>

#include "tavri/Callback.h"

namespace tavri::ms::exporter::imzml::test {

/// Records the reports of an export; answers true to the progress report number stopAt
/// (0-based) and from then on reports itself cancelled (never when negative).
class ExportCallback : public Callback {
public:
  bool progress(double percent) override {
    progress_.push_back(percent);
    if (stopAt_ >= 0 && static_cast<int>(progress_.size()) > stopAt_) {
      cancelled_ = true;
    }
    return cancelled_;
  }
  void status(std::uint64_t, std::uint64_t, const std::string& text) override { statuses_.push_back(text); }
  void warning(const std::string& text) override { warnings_.push_back(text); }
  void finished() override { ++finished_; }
  bool isCancelled() override { return cancelled_; }

  std::vector<double> progress_;
  std::vector<std::string> statuses_;
  std::vector<std::string> warnings_;
  std::vector<std::string> errors_;
  int finished_ = 0;
  int stopAt_ = -1;
  bool cancelled_ = false;

protected:
  void onError(const std::string& text) override { errors_.push_back(text); }
};

}  // namespace tavri::ms::exporter::imzml::test
