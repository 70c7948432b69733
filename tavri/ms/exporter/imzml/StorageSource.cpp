/*
 * Turns a project's spots into the spectra an export reads. The constructor does the shared work
 * once: it picks a registration, cuts the mass axis to the requested intervals and lays the spots
 * out on a pixel grid that starts at 1. After that, getSpectrum reads one raw spectrum by its spot
 * number and walks the same index ranges the axis was cut with, so intensities and m/z values stay
 * in step. Depending on the mode it then reduces ranges to single points or drops zeros.
 */
#include "tavri/ms/exporter/imzml/StorageSource.h"

#include <algorithm>
#include <boost/numeric/interval.hpp>
#include <cmath>

#include "tavri/TavriException.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms::exporter::imzml {

namespace {

// The last registration that is not the initial one; the first when all are initial.
std::shared_ptr<Registration> storageSourceChooseRegistration(IStorage& storage) {
  // The loop below has no early exit, so the last match wins: for an initial registration followed
  // by A and B, B is chosen. The first one is the fallback, which is why an empty list must be
  // refused beforehand.
  const auto registrations = storage.getRegistrations();
  if (registrations.empty()) {
    throw TavriException("Cannot export spectra of a project without a registration.");
  }
  std::shared_ptr<Registration> chosen = registrations.front();
  for (const auto& registration : registrations) {
    if (registration->getMetaValue("Initial") != "true") {
      chosen = registration;
    }
  }
  return chosen;
}

// The writers truncate positions: the rounding error of an inverted transform would turn a
// whole 6 into 5.999999 and put two rows on one. Values that close to a whole number are it.
double storageSourceSnapped(double value) {
  // 5.9999995 is 5e-7 away from 6 and becomes 6, while 5.99 stays as it is.
  const double whole = std::round(value);
  return std::abs(value - whole) < 1e-6 ? whole : value;
}

}  // namespace

StorageSource::StorageSource(const std::shared_ptr<IStorage>& storage, const std::vector<std::uint64_t>& spots,
                             const MzRange::Range& intervals, const std::shared_ptr<Normalization>& normalization)
    : storage_(storage), spots_(spots), positionOffset_(math::homogeneousPoint(0, 0, 0)) {
  // Both checks come before the first use: the project is dereferenced just below, and
  // spots_.front() further down needs at least one spot.
  if (!storage_) {
    throw TavriException("Cannot export spectra without a project.");
  }
  if (spots_.empty()) {
    throw TavriException("Cannot export an empty region.");
  }
  const auto registration = storageSourceChooseRegistration(*storage_);

  spectraGroup_ = storage_->getSpectraGroups();
  std::vector<double> massAxis;
  spectraGroup_->getGlobalMassAxis()->getPositions(massAxis);
  if (normalization) {
    normalizationFactors_ = normalization->getValues();
  }

  // The ranges are inclusive index pairs into the full mass axis. mzAxis_ holds their values back
  // to back, so a position in mzAxis_ differs from a bin index in a raw spectrum; getSpectrum has
  // to advance both together.
  indexRanges_ = findNonEmptyMassIndexRanges(massAxis, intervals);
  for (const auto& [first, last] : indexRanges_) {
    // An interval that falls between two axis values has last + 1 equal to first, for example 5
    // and 4, and adds nothing. The same test recurs wherever the ranges are walked.
    if (last + 1 > first) {
      mzAxis_.insert(mzAxis_.end(), massAxis.begin() + first, massAxis.begin() + last + 1);
    }
  }

  // One inverse, taken from the first spot, serves all spots, so they share a single pixel grid.
  const TransformMatrix worldToPixel = invertTransform(registration->getSpotPixelToWorld(spots_.front()));
  double smallestX = 2147483647.0;
  double smallestY = 2147483647.0;
  pixelPositions_.reserve(spots_.size());
  worldPositions_.reserve(spots_.size());
  for (const std::uint64_t spot : spots_) {
    const math::HomogeneousPoint world = registration->getCoordinate(spot);
    math::HomogeneousPoint pixel = multiplyTransform(worldToPixel, world);
    for (std::size_t k = 0; k < 4; ++k) {
      pixel(k) += 0.5;
    }
    // Flips y, as the row count runs against the world axis. Pixel rows 0 and 1 become -0.5 and
    // -1.5 after the shift by a half; the smallest is -1.5, so the second loop turns them into 2
    // and 1.
    pixel(1) = -pixel(1);
    smallestX = std::min(smallestX, pixel(0));
    smallestY = std::min(smallestY, pixel(1));
    pixelPositions_.push_back(pixel);
    worldPositions_.push_back(world);
  }
  // Needs a second pass because the smallest values are known only after all spots have been
  // transformed.
  for (auto& pixel : pixelPositions_) {
    pixel(0) = storageSourceSnapped(pixel(0) - (smallestX - 1));
    pixel(1) = storageSourceSnapped(pixel(1) - (smallestY - 1));
  }
  pixelSize_ = storage_->getRegistration()->getSpotSize(spots_.front());

  const MetaInformation global = storage_->getGlobalMetaInformation();
  peakData_ = global.getValue("SpectraType") == "Peaks";
  squareAxis_ = global.getValue("AxisType") == "Square";
  const std::string polarity = global.getValue("Polarity");
  // Any text other than the two known words, including a missing entry that reads as something
  // else, gives 2, for which the document states no polarity.
  polarity_ = polarity == "Positive" ? 0 : polarity == "Negative" ? 1 : 2;
}

// The answer depends on setCentroidIntervals, so that must be called before an export begins: the
// writers ask again for each spectrum and once more for the document.
bool StorageSource::isContinuous() const { return !squareAxis_ && !reducesToCentroids(); }

std::string StorageSource::getSourceFileName() const { return storage_->getFileName(); }

std::uint64_t StorageSource::getMaximalValueCount() const {
  if (!reducesToCentroids()) {
    return mzAxis_.size();
  }
  // Counts the ranges that getSpectrum does not skip, since each of them yields one point.
  return std::count_if(indexRanges_.begin(), indexRanges_.end(),
                       [](const MassIndexRange& range) { return range.second + 1 > range.first; });
}

ExportSpectrum StorageSource::getSpectrum(std::uint64_t index) const {
  // at() throws on an index past the end, which also covers the two unchecked position lookups:
  // those lists have one entry per spot.
  const std::uint64_t spot = spots_.at(index);
  ExportSpectrum spectrum;
  spectrum.pixelPosition = pixelPositions_[index];
  spectrum.worldPosition = worldPositions_[index];
  spectrum.spotId = std::to_string(spot);  // integers: no locale in std::to_string

  const std::vector<float> raw = spectraGroup_->getSpectrum(spot);
  // The factors are looked up by spot number, not by the export index. A list too short for the
  // spot throws instead of reading past its end.
  const double factor = normalizationFactors_.empty() ? 1.0 : normalizationFactors_.at(spot);
  const bool normalize = !normalizationFactors_.empty();

  if (reducesToCentroids()) {
    // One point per range that holds a sample: the strongest intensity at the
    // intensity-weighted mean m/z. A range between two axis values holds nothing to emit.
    std::size_t position = 0;
    for (const auto& [first, last] : indexRanges_) {
      if (last + 1 <= first) {
        continue;
      }
      float strongest = 0;
      double weighted = 0;
      double total = 0;
      // bin indexes the raw spectrum, position the exported axis; position carries on across
      // ranges and is not reset.
      for (std::uint64_t bin = first; bin <= last; ++bin, ++position) {
        const double value = normalize ? raw[bin] / factor : raw[bin];
        const float intensity = static_cast<float>(value);
        // The first bin is taken unconditionally, so a range of negative intensities reports its
        // largest value and not the starting 0.
        if (bin == first || intensity > strongest) {
          strongest = intensity;
        }
        weighted += static_cast<double>(intensity) * mzAxis_[position];
        total += intensity;
      }
      // position already stands one past this range, so going back by the range's length finds its
      // first m/z. After a first range of bins 3 to 5 position is 3, and 3 - 3 gives entry 0. This
      // value stands in when the intensities sum to 0 and a weighted mean would divide by zero.
      const double firstMz = mzAxis_[position - (last - first + 1)];
      spectrum.mzValues.push_back(total == 0 ? firstMz : weighted / total);
      spectrum.intensities.push_back(strongest);
    }
  } else {
    spectrum.mzValues = mzAxis_;
    spectrum.intensities.reserve(mzAxis_.size());
    for (const auto& [first, last] : indexRanges_) {
      if (last + 1 <= first) {
        continue;
      }
      for (std::uint64_t bin = first; bin <= last; ++bin) {
        const double value = normalize ? raw[bin] / factor : raw[bin];
        spectrum.intensities.push_back(static_cast<float>(value));
      }
    }
  }

  // Compacts both lists in place; kept never runs ahead of k, so no unread value is overwritten.
  // Intensities 0, 5, 0, 7 become 5, 7 with their own m/z values. A spectrum of zeros ends up
  // empty.
  if (squareAxis_) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < spectrum.intensities.size(); ++k) {
      if (spectrum.intensities[k] != 0.0F) {
        spectrum.mzValues[kept] = spectrum.mzValues[k];
        spectrum.intensities[kept] = spectrum.intensities[k];
        ++kept;
      }
    }
    spectrum.mzValues.resize(kept);
    spectrum.intensities.resize(kept);
  }
  return spectrum;
}

}  // namespace tavri::ms::exporter::imzml
