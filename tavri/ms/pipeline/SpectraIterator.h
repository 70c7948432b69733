#pragma once

#include <boost/numeric/ublas/vector.hpp>  // for the spectrum type

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"

namespace tavri::ms {
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// The spectra of a spectra group spot by spot, optionally normalised (raw × factor ÷ the
/// spot's normalisation value) and reduced to one value per m/z interval. A spot's spectrum is
/// read only when currentSpectrum asks for it, so a consumer that skips spots does not read them.
/// A read takes the run of consecutive spot indices that follows in the list, up to the next
/// multiple of 16 (one storage chunk), and keeps it for the spectra after.
class SpectraIterator : public AbstractSpectraIterator {
public:
  /// Over the group's spots in their order; the normalisation (may be null) values are read here.
  SpectraIterator(std::shared_ptr<SpectraGroup> spectraGroup, std::shared_ptr<Normalization> normalization);

  const boost::numeric::ublas::vector<double>& currentSpectrum() const override;
  /// Computes a spectrum not yet asked for straight into `destination`, without keeping it.
  std::size_t writeCurrentSpectrum(double* destination, std::size_t capacity) const override;
  std::size_t currentIndex() const override { return index_; }
  bool next() override;
  std::size_t count() const override { return spots_.size(); }
  std::unique_ptr<AbstractSpectraIterator> clone() const override;
  /// Shares no block with this iterator: it reads its own from `index` on.
  std::unique_ptr<AbstractSpectraIterator> cloneAt(std::size_t index) const override;

  /// Starts over on these spots.
  void setSpots(SpotList spots);
  /// Reduces every spectrum to the intervals that meet the mass axis (fewer values than
  /// intervals when some lie wholly outside it).
  void setIntervals(const MzRange::Range& intervals, IntervalProcessingMode mode);
  /// With a normalisation, scales the spectra to this target instead of the normalisation's
  /// own; without one, nothing changes.
  void setNormalizationTarget(double target);

private:
  SpectraIterator(const SpectraIterator&) = default;
  void invalidate();
  // The length of the current spot's spectrum, with its raw values and the factor they take.
  std::size_t currentRaw(const float*& raw, double& scale) const;
  // Writes the current spot's spectrum from the raw values and factor currentRaw gives.
  void compute(const float* raw, double scale, double* destination) const;
  // The column of the spot in the kept block, reading the block first when it lacks the spot.
  const float* rawSpectrum(std::uint64_t spot) const;

  std::size_t index_ = 0;
  // Filled on demand by currentSpectrum.
  mutable boost::numeric::ublas::vector<double> current_;
  mutable bool loaded_ = false;
  // Raw spectra of spots blockFirstSpot_ .. + block's columns; never changed while clones share
  // it, read into again for the next spots when none does.
  mutable std::shared_ptr<const ColumnMajorIntensityBlock> block_;
  mutable std::uint64_t blockFirstSpot_ = 0;
  std::uint64_t groupSpotCount_ = 0;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::shared_ptr<Normalization> normalization_;
  SpotList spots_;
  // Indexed by spot index; empty without a normalisation.
  std::vector<double> normalizationValues_;
  std::vector<MassIndexRange> ranges_;
  bool reduced_ = false;
  IntervalProcessingMode intervalProcessingMode_ = IntervalProcessingMode::MAXIMUM;
  double normalizationFactor_ = 1.0;
};

}  // namespace tavri::ms::pipeline
