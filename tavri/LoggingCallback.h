/*
 * Turns callback reports into text lines on a stream held by reference, which must outlive the
 * object. progress() and status() share state: the first moves the progress mark, the second
 * resets it for a new step.
 */
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>

#include "tavri/Callback.h"

namespace tavri {

/// Writes steps, coarse progress, warnings and errors as text lines.
class LoggingCallback : public Callback {
public:
  explicit LoggingCallback(std::ostream& stream);

  bool progress(double percent) override;
  void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) override;
  void warning(const std::string& text) override;
  void finished() override;
  bool isCancelled() override { return false; }

  void setLogTime(bool logTime) { logTime_ = logTime; }

protected:
  void onError(const std::string& text) override;

private:
  void writeTimeStamp();

  std::ostream& stream_;
  // Percent of the previous progress() call, updated whether or not a line was written.
  double lastProgress_ = 0.0;
  std::uint64_t lastStep_ = std::numeric_limits<std::uint64_t>::max();
  bool logProgress_ = true;
  bool logTime_ = true;
};

}  // namespace tavri
