/*
 * Walks a list of regions and keeps the spectrum of the current one ready to read. The
 * constructor, next and both setters all end in load, which rebuilds that spectrum from the
 * region's stored mean. A change of mode or intervals therefore takes effect at once, without
 * moving the index.
 */
#include "tavri/ms/pipeline/MeanSpectraIterator.h"

#include <boost/numeric/interval.hpp>
#include <stdexcept>
#include <utility>

#include "tavri/NoCallback.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/pipeline/computeIntervalIntensities.h"

namespace tavri::ms::pipeline {

MeanSpectraIterator::MeanSpectraIterator(std::vector<std::shared_ptr<AbstractRegion>> regions,
                                         std::shared_ptr<SpectraGroup> spectraGroup,
                                         std::shared_ptr<Normalization> normalization)
    : spectraGroup_(std::move(spectraGroup)), regions_(std::move(regions)), normalization_(std::move(normalization)) {
  load();
}

bool MeanSpectraIterator::next() {
  // With 3 regions the third call moves the index to 3, load leaves the spectrum empty and the
  // result is false.
  ++index_;
  load();
  return index_ < count();
}

std::unique_ptr<AbstractSpectraIterator> MeanSpectraIterator::clone() const {
  // Uses new because the copy constructor is private, out of reach of std::make_unique. The copy
  // keeps index, mode and ranges and shares the region objects.
  return std::unique_ptr<AbstractSpectraIterator>(new MeanSpectraIterator(*this));
}

void MeanSpectraIterator::setMode(Mode mode) {
  mode_ = mode;
  load();
}

void MeanSpectraIterator::setIntervals(const MzRange::Range& intervals, IntervalProcessingMode mode) {
  if (!spectraGroup_) throw std::invalid_argument("MeanSpectraIterator needs a spectra group for intervals");
  ranges_ = findIntervalRanges(*spectraGroup_, intervals);
  reduced_ = true;
  intervalProcessingMode_ = mode;
  load();
}

void MeanSpectraIterator::load() {
  // Cleared first, so that past the end, or after a throw below, no spectrum of an earlier region
  // remains.
  current_.resize(0, false);
  if (index_ >= regions_.size()) return;
  const AbstractRegion& region = *regions_[index_];
  auto mean = region.getMeanSpectrum(normalization_);
  if (!mean) {
    NoCallback callback;
    region.calculateMeanSpectrum(callback);
    mean = region.getMeanSpectrum(normalization_);
    if (!mean) throw std::runtime_error("No mean spectrum for region " + region.getName().toString());
  }
  std::vector<double> values;
  if (mode_ == Mode::MEAN) values = mean->getIntensities();
  if (mode_ == Mode::SKYLINE) values = mean->getSkyline();
  boost::numeric::ublas::vector<double> spectrum(values.size());
  std::copy(values.begin(), values.end(), spectrum.begin());
  current_ = reduced_ ? computeIntervalIntensities(spectrum, ranges_, intervalProcessingMode_) : std::move(spectrum);
}

}  // namespace tavri::ms::pipeline
