#pragma once

#include <functional>
#include <vector>

#include "tavri/Callback.h"

namespace tavri {

/// Passes every report to several callbacks (not owned), in the order they were added.
class AggregateCallback : public Callback {
public:
  AggregateCallback() = default;

  void add(Callback& callback) { members_.push_back(std::ref(callback)); }

  bool progress(double percent) override;
  void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) override;
  void warning(const std::string& text) override;
  void finished() override;
  bool isCancelled() override;

protected:
  void onError(const std::string& text) override;

private:
  std::vector<std::reference_wrapper<Callback>> members_;
};

}  // namespace tavri
