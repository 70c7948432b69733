#pragma once

#include <cstdint>
#include <string>

namespace tavri {

/// Progress, status, warnings, errors and cancellation of a long operation.
/// Steps are numbered 0 .. last step index; progress is a percentage of the current step.
class Callback {
public:
  Callback() = default;
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;
  virtual ~Callback() = default;

  /// True when the operation shall stop.
  virtual bool progress(double percent) = 0;
  virtual void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) = 0;
  virtual void warning(const std::string& text) = 0;
  virtual void finished() = 0;
  virtual bool isCancelled() = 0;
  /// Clears the error flag; implementations with a cancel state clear it too.
  virtual void clear() { error_ = false; }

  /// Sets the error flag, then reports the text through onError.
  void error(const std::string& text) {
    error_ = true;
    onError(text);
  }
  bool hasError() const { return error_; }

protected:
  virtual void onError(const std::string& text) = 0;

private:
  bool error_ = false;
};

}  // namespace tavri
