#include "tavri/ms/pipeline/SpectraIterator.h"

#include <boost/numeric/interval.hpp>
#include <stdexcept>
#include <string>
#include <utility>

#include "tavri/ms/Normalization.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/computeIntervalIntensities.h"

namespace tavri::ms::pipeline {

SpectraIterator::SpectraIterator(std::shared_ptr<SpectraGroup> spectraGroup,
                                 std::shared_ptr<Normalization> normalization)
    : spectraGroup_(std::move(spectraGroup)), normalization_(std::move(normalization)) {
  if (!spectraGroup_) throw std::invalid_argument("SpectraIterator needs a spectra group");
  if (normalization_) normalizationValues_ = normalization_->getValues();
  spots_ = spectraGroup_->getSpots();
}

const boost::numeric::ublas::vector<double>& SpectraIterator::currentSpectrum() const {
  if (loaded_ || index_ >= spots_.size()) return current_;
  const std::uint64_t spot = spots_[index_];
  const std::vector<float> raw = spectraGroup_->getSpectrum(spot);
  boost::numeric::ublas::vector<double> values(raw.size());
  double scale = 1.0;
  if (!normalizationValues_.empty()) {
    // By spot index, not by position: the values cover every spot of the project.
    if (spot >= normalizationValues_.size()) {
      throw std::out_of_range("Normalization has no value for spot " + std::to_string(spot));
    }
    scale = normalizationFactor_ / normalizationValues_[spot];
  }
  for (std::size_t bin = 0; bin < raw.size(); ++bin) values[bin] = raw[bin] * scale;
  current_ = reduced_ ? computeIntervalIntensities(values, ranges_, intervalProcessingMode_) : std::move(values);
  loaded_ = true;
  return current_;
}

bool SpectraIterator::next() {
  ++index_;
  invalidate();
  return index_ < spots_.size();
}

std::unique_ptr<AbstractSpectraIterator> SpectraIterator::clone() const {
  return std::unique_ptr<AbstractSpectraIterator>(new SpectraIterator(*this));
}

void SpectraIterator::setSpots(SpotList spots) {
  spots_ = std::move(spots);
  index_ = 0;
  invalidate();
}

void SpectraIterator::setIntervals(const MzRange::Range& intervals, IntervalProcessingMode mode) {
  ranges_ = findIntervalRanges(*spectraGroup_, intervals);
  reduced_ = true;
  intervalProcessingMode_ = mode;
  invalidate();
}

void SpectraIterator::setNormalizationTarget(double target) {
  if (!normalization_) return;
  normalizationFactor_ = target / normalization_->getTargetValue();
  invalidate();
}

void SpectraIterator::invalidate() {
  // Past the end the spectrum is released; before it, it is read again when asked for.
  current_.resize(0, false);
  loaded_ = false;
}

}  // namespace tavri::ms::pipeline
