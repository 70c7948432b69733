#pragma once

#include "tavri/Callback.h"

namespace tavri {

/// Ignores every report and never asks to stop.
class NoCallback : public Callback {
public:
  bool progress(double) override { return false; }
  void status(std::uint64_t, std::uint64_t, const std::string&) override {}
  void warning(const std::string&) override {}
  void finished() override {}
  bool isCancelled() override { return false; }

protected:
  void onError(const std::string&) override {}
};

}  // namespace tavri
