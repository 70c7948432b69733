#pragma once

#include <boost/numeric/ublas/vector.hpp>  // for the spectrum type

#include <cstddef>
#include <memory>
#include <vector>

#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"

namespace tavri::ms {
class AbstractRegion;
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// The stored mean or skyline spectra of a list of regions (for a normalisation, which may be
/// null), optionally reduced to m/z intervals. A region without a stored mean spectrum gets
/// one computed and stored first.
class MeanSpectraIterator : public AbstractSpectraIterator {
public:
  enum class Mode { MEAN = 0, SKYLINE = 1 };

  MeanSpectraIterator(std::vector<std::shared_ptr<AbstractRegion>> regions, std::shared_ptr<SpectraGroup> spectraGroup,
                      std::shared_ptr<Normalization> normalization);

  const boost::numeric::ublas::vector<double>& currentSpectrum() const override { return current_; }
  std::size_t currentIndex() const override { return index_; }
  bool next() override;
  std::size_t count() const override { return regions_.size(); }
  std::unique_ptr<AbstractSpectraIterator> clone() const override;

  void setMode(Mode mode);
  /// As SpectraIterator::setIntervals.
  void setIntervals(const MzRange::Range& intervals, IntervalProcessingMode mode);

private:
  MeanSpectraIterator(const MeanSpectraIterator&) = default;
  void load();

  std::size_t index_ = 0;
  boost::numeric::ublas::vector<double> current_;
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::vector<std::shared_ptr<AbstractRegion>> regions_;
  std::shared_ptr<Normalization> normalization_;
  std::vector<MassIndexRange> ranges_;
  bool reduced_ = false;
  IntervalProcessingMode intervalProcessingMode_ = IntervalProcessingMode::MAXIMUM;
  Mode mode_ = Mode::MEAN;
};

}  // namespace tavri::ms::pipeline
