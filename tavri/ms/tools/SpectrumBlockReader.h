#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"
#include "tavri/ms/tools/SpotBlock.h"

namespace tavri::ms {
class Normalization;
class Quantity;
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::tools {

/// Reads the spectra of spot lists in blocks of up to 16 consecutive spots, one storage request
/// each, and reduces them to interval intensities: a value of a spectrum is divided by its
/// spot's normalisation factor in double precision, then each bin range gives one value as
/// computeIntervalIntensities gives it.
class SpectrumBlockReader {
 public:
  /// Called with each block read (one column per spot) and where it stands in the spot list;
  /// answering false stops the reading.
  using Visitor = std::function<bool(const ColumnMajorIntensityBlock& spectra, const SpotBlock& block)>;

  /// Reads the factors of the normalization (all 1 without one) once.
  SpectrumBlockReader(std::shared_ptr<SpectraGroup> spectraGroup, const std::shared_ptr<Normalization>& normalization,
                      std::vector<MassIndexRange> ranges, pipeline::IntervalProcessingMode mode);

  /// Reads the spots from list position `from` on, block after block; false when the visitor
  /// stopped it.
  bool read(const SpotList& spots, std::size_t from, const Visitor& visitor) const;

  /// The intensity of range k of the spectrum in column c of a block, of spot `spot`.
  double intensity(const ColumnMajorIntensityBlock& spectra, std::size_t column, std::uint64_t spot,
                   std::size_t k) const {
    return intensity(spectra, column, spot, ranges_[k]);
  }
  /// The intensity of any bin range of that spectrum.
  double intensity(const ColumnMajorIntensityBlock& spectra, std::size_t column, std::uint64_t spot,
                   const MassIndexRange& range) const;
  /// Every range's intensity of that spectrum.
  void intensities(const ColumnMajorIntensityBlock& spectra, std::size_t column, std::uint64_t spot,
                   std::vector<double>& out) const;

  const std::vector<MassIndexRange>& getRanges() const { return ranges_; }

  /// The ranges of one interval per mass-axis value x, from x - w/2 to x + w/2 with w the width
  /// at x.
  static std::vector<MassIndexRange> findPerBinRanges(const std::vector<double>& massAxis, const Quantity& width);

 private:
  std::shared_ptr<SpectraGroup> spectraGroup_;
  std::vector<double> factors_;
  std::vector<MassIndexRange> ranges_;
  pipeline::IntervalProcessingMode mode_;
};

}  // namespace tavri::ms::tools
