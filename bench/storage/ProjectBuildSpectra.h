#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavri::bench {

// Profile spectra: a falling baseline with noise and 40 Gaussian peaks whose heights vary from
// spot to spot, made from a few templates so that generating them costs little.
class ProjectBuildSpectra {
public:
  explicit ProjectBuildSpectra(std::uint64_t bins) : templates_(4, std::vector<float>(bins)), noise_(2 * bins) {
    std::uint32_t state = 2017;
    const auto next = [&state] {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return static_cast<float>(state % 10000) / 10000.0F;
    };
    for (std::size_t t = 0; t < templates_.size(); ++t) {
      for (std::uint64_t b = 0; b < bins; ++b) {
        templates_[t][b] = 50.0F * std::exp(-static_cast<float>(b) / static_cast<float>(bins));
      }
      for (int peak = 0; peak < 40; ++peak) {
        const double centre = next() * static_cast<double>(bins);
        const double height = 20.0 + 500.0 * next();
        for (int d = -12; d <= 12; ++d) {
          const auto b = static_cast<std::int64_t>(centre) + d;
          if (b >= 0 && b < static_cast<std::int64_t>(bins)) {
            templates_[t][static_cast<std::size_t>(b)] += static_cast<float>(height * std::exp(-0.5 * d * d / 9.0));
          }
        }
      }
    }
    for (float& n : noise_) n = 5.0F * next();
  }

  void fill(std::uint64_t spot, std::vector<float>& spectrum) const {
    const std::vector<float>& base = templates_[spot % templates_.size()];
    const float scale = 0.5F + static_cast<float>(spot % 97) / 97.0F;
    // The noise is twice as long as a spectrum: any shift below one spectrum length fits.
    const float* noise = noise_.data() + (spot * 7919) % spectrum.size();
    for (std::size_t b = 0; b < spectrum.size(); ++b) {
      spectrum[b] = scale * base[b] + noise[b];
    }
  }

private:
  std::vector<std::vector<float>> templates_;
  std::vector<float> noise_;
};

}  // namespace tavri::bench
