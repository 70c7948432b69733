#pragma once

#include <cstdint>

#include "tavri/Callback.h"

namespace tavri {

/// Passes reports on to a parent, shifting step numbers by an offset and replacing the
/// last step index by its own. The parent must outlive the forwarder.
class ForwardCallback : public Callback {
public:
  ForwardCallback(Callback& parent, std::int32_t lastStepIndex, std::int32_t stepOffset);

  bool progress(double percent) override;
  void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) override;
  void warning(const std::string& text) override;
  void finished() override;
  bool isCancelled() override;

  void setForwardStatus(bool forward) { forwardStatus_ = forward; }
  void setForwardProgress(bool forward) { forwardProgress_ = forward; }
  void setStepOffset(std::int32_t offset) { stepOffset_ = offset; }

protected:
  void onError(const std::string& text) override;

private:
  Callback& parent_;
  std::int32_t lastStepIndex_;
  std::int32_t stepOffset_;
  bool forwardStatus_ = true;
  bool forwardProgress_ = true;
};

}  // namespace tavri
