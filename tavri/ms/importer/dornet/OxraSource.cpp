/*
 * Serves the raw spectra of an acquisition by index, passing each read on to the reader library
 * wrapper in reader_. The constructor opens the data set, sets the reader's mode, places the spots
 * and then records the metadata. getSpectrum depends on that placement, because it looks up the
 * transform of the spot's area in spotTransforms_. setUseProcessed can change the kind of spectra
 * later, and reads made after it go through the same reader_.
 */
#include "tavri/ms/importer/dornet/OxraSource.h"

#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/importer/SourceVisitor.h"
#include "tavri/ms/importer/dornet/makeImportedSpectrum.h"
#include "tavri/ms/importer/dornet/spectrumMassRange.h"
#include "tavri/ms/importer/dornet/truncateToInteger.h"

namespace tavri::ms::importer::dornet {

OxraSource::OxraSource(const std::string& path, Callback& callback) : SequenceSource(path) {
  callback.status(0, 0, "Reading " + path);
  if (!reader_.open(path)) {
    callback.error("Unable to open raw data");
    throw std::runtime_error("Unable to open raw data for " + path);
  }
  reader_.clearPointCount();
  reader_.setUseProcessed(useProcessed_);
  reader_.setAlternateMode(false);
  placeSpots(callback);

  const auto count = reader_.getNumberOfSpectra();
  metaInformation_.setPath("Source/");
  metaInformation_.setValue("Name", "OxraSource");
  metaInformation_.setValue("Description", "Dornet raw data");
  metaInformation_.setValue("Number of spectra in dataset", std::to_string(count));
  // This reads up to three spectra, so it has to come after the reader has been opened and its
  // mode set.
  metaInformation_.setValue("Single mass axis", hasCommonMassAxis() ? "1" : "0");
  callback.finished();
}

OxraSource::~OxraSource() = default;

void OxraSource::placeSpots(Callback& callback) {
  placeSpotsByArea(
      reader_.getNumberOfSpectra(), [this](std::uint64_t i) { return reader_.getSpotInfo(i); }, spotTransforms_,
      callback);
}

std::uint64_t OxraSource::getNumberOfSpectra() const { return reader_.getNumberOfSpectra(); }

// The spot id serves directly as the reader's index. The area goes through a signed 64-bit number
// because that is the key type of spotTransforms_. An area without a transform makes the call
// throw std::out_of_range.
ImportedSpectrum OxraSource::getSpectrum(SpotId spot) const {
  const auto info = reader_.getSpotInfo(spot);
  const auto area = static_cast<RasterId>(static_cast<std::int64_t>(info.area));
  return makeImportedSpectrum(reader_.readSpectrum(spot), info, area, getSpotTransform(area));
}

SourceMassAxis OxraSource::getSpectrumMassRange(std::uint64_t index) const {
  return spectrumMassRange(reader_.readSpectrum(index).samplePositions);
}

bool OxraSource::hasCommonMassAxis() const {
  const auto count = reader_.getNumberOfSpectra();
  // With no spectrum or a single one there is nothing to compare.
  if (count < 2) return true;
  const auto first = reader_.readSpectrum(0).samplePositions;
  // A NaN compares unequal, so a spectrum holding one never shares an axis.
  return first == reader_.readSpectrum(count - 1).samplePositions &&
         first == reader_.readSpectrum(count / 2).samplePositions;
}

void OxraSource::accept(SourceVisitor& visitor) const { visitor.visit(*this); }

TransformMatrix OxraSource::getSpotTransform(RasterId raster) const {
  const auto found = spotTransforms_.find(static_cast<std::int64_t>(raster));
  if (found == spotTransforms_.end()) throw std::out_of_range("invalid map<K, T> key");
  return found->second;
}

// The flag, the reader and the metadata entry are changed together so that they agree. The
// constructor does not write this entry.
void OxraSource::setUseProcessed(bool on) {
  useProcessed_ = on;
  reader_.setUseProcessed(on);
  metaInformation_.setValue("Peakora processing", on ? "on" : "off");
}

}  // namespace tavri::ms::importer::dornet
