#pragma once

#include <boost/numeric/interval.hpp>  // for the interval member
#include <boost/numeric/ublas/fwd.hpp>    // names the working vector of computeSpotNorms

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/tools/ITool.h"

namespace tavri::math::metrics {
class INorm;
}  // namespace tavri::math::metrics

namespace tavri::ms {
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Computes per-spot normalisation factors of a spectra group and stores one Normalization per
/// chosen method: the spot's norm divided by the norm of the project's mean spectrum, over the
/// whole spectrum or one m/z interval. Spots whose factor is zero, subnormal, infinite or NaN
/// get 1 and stay unnormalised. Afterwards the root region's mean spectra of the new
/// normalisations are computed.
class ToolNormalization : public ITool {
public:
  /// Method bits, combined in the constructor's flags; each stored under its name, in this order.
  static constexpr std::int32_t kTotalIonCount = 1;
  static constexpr std::int32_t kRootMeanSquare = 2;
  static constexpr std::int32_t kMedian = 4;
  static constexpr std::int32_t kMaximum = 16;

  /// An empty name stores every normalisation under its method's name. The interval (0, 0)
  /// stands for the whole spectrum.
  ToolNormalization(std::shared_ptr<IStorage> storage, std::int32_t methods,
                    std::shared_ptr<SpectraGroup> spectraGroup, std::string name,
                    MzRange::Interval interval = MzRange::Interval(0.0, 0.0));
  ~ToolNormalization() override;

  bool run(Callback& callback) override;

  /// Spots read per request: as many as fit 2^28 values, a multiple of 16 from 16 to 128.
  static std::uint64_t blockSize(std::uint64_t bins);

  /// The norms of the methods the flags choose, each with its name, in the order stored.
  using Methods = std::vector<std::pair<std::unique_ptr<math::metrics::INorm>, std::string>>;
  static Methods createMethods(std::int32_t methods);
  /// The norm of one whole spectrum of count stored values for every method, as the run takes
  /// them; values is the run's working vector.
  static void computeSpotNorms(const Methods& methods, const float* spectrum, std::uint64_t count,
                               boost::numeric::ublas::vector<double>& values, double* norms);
  /// The norms of every spot of the spectra group over the whole spectrum (norms[k][spot] for
  /// the k-th method chosen), computed as computeSpotNorms does, for instance while the spectra
  /// were written: the run reads no spectrum for them then. Used when the interval is the whole
  /// spectrum and every method has a norm for every spot.
  void setSpotNorms(std::vector<std::vector<double>> norms) { spotNorms_ = std::move(norms); }

private:
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  Methods methods_;
  std::vector<std::vector<double>> spotNorms_;
  MzRange::Interval interval_;
};

}  // namespace tavri::ms::tools
