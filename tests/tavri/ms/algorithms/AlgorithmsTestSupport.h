#pragma once

#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tavri/Callback.h"

// Small builders shared by the spectra algorithm tests.
namespace tavri::ms::algorithms::test {

inline boost::numeric::ublas::vector<double> spectrum(const std::vector<double>& values) {
  boost::numeric::ublas::vector<double> out(values.size());
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

inline std::vector<double> toStd(const boost::numeric::ublas::vector<double>& values) {
  return std::vector<double>(values.begin(), values.end());
}

// An ascending axis of count values from first, with random steps between the two widths.
inline std::vector<double> randomAxis(std::uint32_t seed, double first, std::size_t count, double minStep,
                                      double maxStep) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> step(minStep, maxStep);
  std::vector<double> axis{first};
  while (axis.size() < count) {
    axis.push_back(axis.back() + step(engine));
  }
  return axis;
}

inline std::vector<float> randomIntensities(std::uint32_t seed, std::size_t count, float low, float high) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> value(low, high);
  std::vector<float> out(count);
  for (float& v : out) {
    v = value(engine);
  }
  return out;
}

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
