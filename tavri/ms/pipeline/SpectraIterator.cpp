#include "tavri/ms/pipeline/SpectraIterator.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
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
  const float* raw = nullptr;
  double scale = 1.0;
  current_.resize(currentRaw(raw, scale), false);
  compute(raw, scale, current_.data().begin());
  loaded_ = true;
  return current_;
}

std::size_t SpectraIterator::writeCurrentSpectrum(double* destination, std::size_t capacity) const {
  if (loaded_ || index_ >= spots_.size()) return AbstractSpectraIterator::writeCurrentSpectrum(destination, capacity);
  const float* raw = nullptr;
  double scale = 1.0;
  const std::size_t length = currentRaw(raw, scale);
  if (length <= capacity) compute(raw, scale, destination);
  return length;
}

std::size_t SpectraIterator::currentRaw(const float*& raw, double& scale) const {
  const std::uint64_t spot = spots_[index_];
  scale = 1.0;
  if (!normalizationValues_.empty()) {
    // By spot index, not by position: the values cover every spot of the project.
    if (spot >= normalizationValues_.size()) {
      throw std::out_of_range("Normalization has no value for spot " + std::to_string(spot));
    }
    scale = normalizationFactor_ / normalizationValues_[spot];
  }
  raw = rawSpectrum(spot);
  return reduced_ ? ranges_.size() : block_->size1();
}

void SpectraIterator::compute(const float* raw, double scale, double* destination) const {
  const std::size_t bins = block_->size1();
  if (reduced_) {
    computeIntervalIntensities(raw, bins, scale, ranges_, intervalProcessingMode_, destination);
  } else {
    for (std::size_t bin = 0; bin < bins; ++bin) destination[bin] = raw[bin] * scale;
  }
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

std::unique_ptr<AbstractSpectraIterator> SpectraIterator::cloneAt(std::size_t index) const {
  std::unique_ptr<SpectraIterator> copy(new SpectraIterator(*this));
  // A shared block is read into again by whichever copy holds it last: not across threads.
  copy->block_.reset();
  copy->index_ = std::min(index, spots_.size());
  copy->invalidate();
  return copy;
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
  // Past the end the spectrum is released; before it, it is read again when asked for, into the
  // same storage: a fresh vector per spectrum would cost an allocation for each of them.
  if (index_ >= spots_.size()) current_.resize(0, false);
  loaded_ = false;
}

}  // namespace tavri::ms::pipeline
