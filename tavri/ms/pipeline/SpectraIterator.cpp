#include "tavri/ms/pipeline/SpectraIterator.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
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
  groupSpotCount_ = spots_.size();
}

const boost::numeric::ublas::vector<double>& SpectraIterator::currentSpectrum() const {
  if (loaded_ || index_ >= spots_.size()) return current_;
  const std::uint64_t spot = spots_[index_];
  double scale = 1.0;
  if (!normalizationValues_.empty()) {
    // By spot index, not by position: the values cover every spot of the project.
    if (spot >= normalizationValues_.size()) {
      throw std::out_of_range("Normalization has no value for spot " + std::to_string(spot));
    }
    scale = normalizationFactor_ / normalizationValues_[spot];
  }
  const float* raw = rawSpectrum(spot);
  const std::size_t bins = block_->size1();
  if (reduced_) {
    computeIntervalIntensities(raw, bins, scale, ranges_, intervalProcessingMode_, current_);
  } else {
    current_.resize(bins, false);
    for (std::size_t bin = 0; bin < bins; ++bin) current_[bin] = raw[bin] * scale;
  }
  loaded_ = true;
  return current_;
}

const float* SpectraIterator::rawSpectrum(std::uint64_t spot) const {
  if (!block_ || spot < blockFirstSpot_ || spot - blockFirstSpot_ >= block_->size2()) {
    // Spots past the group's end are read alone, so only asking for one of them fails.
    std::uint64_t count = 1;
    while (index_ + count < spots_.size() && spots_[index_ + count] == spot + count && (spot + count) % 16 != 0 &&
           spot + count < groupSpotCount_) {
      ++count;
    }
    // Read into the kept block when no clone shares it: a fresh block per read would cost new
    // pages for every chunk.
    std::shared_ptr<ColumnMajorIntensityBlock> block =
        block_.use_count() == 1 ? std::const_pointer_cast<ColumnMajorIntensityBlock>(block_)
                                : std::make_shared<ColumnMajorIntensityBlock>();
    block_.reset();
    spectraGroup_->getSpectra(*block, spot, spot + count - 1);
    block_ = std::move(block);
    blockFirstSpot_ = spot;
  }
  return &block_->data()[(spot - blockFirstSpot_) * block_->size1()];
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
