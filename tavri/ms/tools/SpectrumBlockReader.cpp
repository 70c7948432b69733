/*
 * Turns stored spectra into normalised interval intensities. The constructor fixes the factors and
 * bin ranges, read fetches the blocks and hands each to a visitor, and the visitor calls intensity
 * or intensities on the columns it was given. One buffer serves all blocks of a read, so a visitor
 * must take what it needs before it returns.
 */
#include "tavri/ms/tools/SpectrumBlockReader.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include <cmath>
#include <utility>

#include "tavri/ms/Normalization.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/SpectraGroup.h"

namespace tavri::ms::tools {

SpectrumBlockReader::SpectrumBlockReader(std::shared_ptr<SpectraGroup> spectraGroup,
                                         const std::shared_ptr<Normalization>& normalization,
                                         std::vector<MassIndexRange> ranges, pipeline::IntervalProcessingMode mode)
    : spectraGroup_(std::move(spectraGroup)), ranges_(std::move(ranges)), mode_(mode) {
  if (normalization) {
    factors_ = normalization->getValues();
  } else {
    factors_.assign(spectraGroup_->getSpots().size(), 1.0);
  }
}

bool SpectrumBlockReader::read(const SpotList& spots, std::size_t from, const Visitor& visitor) const {
  ColumnMajorIntensityBlock spectra;
  for (SpotBlock block : findSpotBlocks(spots, 16)) {
    if (block.position + block.count <= from) continue;
    // A start inside a block trims its front: from = 1 turns a block of 16 spots at position 0
    // into 15 spots at position 1.
    if (block.position < from) {
      const std::size_t skipped = from - block.position;
      block = {from, block.firstSpot + skipped, block.count - skipped};
    }
    // The last spot is passed inclusively, hence the - 1.
    spectraGroup_->getSpectra(spectra, block.firstSpot, block.firstSpot + block.count - 1);
    if (!visitor(spectra, block)) return false;
  }
  return true;
}

double SpectrumBlockReader::intensity(const ColumnMajorIntensityBlock& spectra, std::size_t column, std::uint64_t spot,
                                      const MassIndexRange& range) const {
  const auto [first, last] = range;
  // Both ends belong to the range, so first = 4 and last = 3 is empty.
  if (last + 1 <= first) return 0.0;
  // Factors are looked up by spot index, not list position; at throws for a spot without an entry.
  const double factor = factors_.at(spot);
  const float* spectrum = &spectra.data()[column * spectra.size1()];
  if (mode_ == pipeline::IntervalProcessingMode::MAXIMUM) {
    double value = static_cast<double>(spectrum[first]) / factor;
    for (std::uint64_t bin = first + 1; bin <= last; ++bin) {
      const double candidate = static_cast<double>(spectrum[bin]) / factor;
      // The largest magnitude wins and keeps its sign: -5 and 3 give -5.
      if (std::abs(candidate) > std::abs(value)) value = candidate;
    }
    return value;
  }
  // Any other mode gives the mean over the bins of the range.
  double sum = 0.0;
  for (std::uint64_t bin = first; bin <= last; ++bin) sum += static_cast<double>(spectrum[bin]) / factor;
  return sum / static_cast<double>(last - first + 1);
}

void SpectrumBlockReader::intensities(const ColumnMajorIntensityBlock& spectra, std::size_t column, std::uint64_t spot,
                                      std::vector<double>& out) const {
  out.resize(ranges_.size());
  for (std::size_t k = 0; k < ranges_.size(); ++k) out[k] = intensity(spectra, column, spot, k);
}

std::vector<MassIndexRange> SpectrumBlockReader::findPerBinRanges(const std::vector<double>& massAxis,
                                                                  const Quantity& width) {
  MzRange::Range intervals;
  intervals.reserve(massAxis.size());
  for (const double mz : massAxis) {
    const double half = width.getAbsoluteWidth(mz) / 2.0;
    intervals.emplace_back(mz - half, mz + half);
  }
  return findNonEmptyMassIndexRanges(massAxis, intervals);
}

}  // namespace tavri::ms::tools
