/*
 * Supplies the defaults of a source and two helpers that walk its regions and spots. The default
 * mass axis comes from the lowest-numbered spot whose spectrum has intensities, so
 * getMassAxisDefinition rests on the subclass's getRegions and getSpectrum.
 */
#include "tavri/ms/importer/Source.h"

#include <algorithm>

#include "tavri/ms/algorithms/detectMassAxisType.h"

namespace tavri::ms::importer {

namespace {

// A region that is not ignored adds its own spots and its children are not visited. If a region
// with spots 1, 2 and 3 is ignored and its only child holds 2, just 2 is collected.
void collectSourceSpots(const std::vector<std::shared_ptr<Region>>& regions, std::set<SpotId>& spots) {
  for (const auto& region : regions) {
    if (region->getIgnore() != 0) {
      collectSourceSpots(region->getChildren(), spots);
    } else {
      spots.insert(region->getSpots().begin(), region->getSpots().end());
    }
  }
}

}  // namespace

Source::Source(std::string name) : name_(std::move(name)) {}

Source::~Source() = default;

void Source::readSpectrum(SpotId spot, ImportedSpectrum& spectrum, bool) const { spectrum = getSpectrum(spot); }

bool Source::hasCommonMassAxis() const { return true; }

SourceMassAxis Source::getMassAxisDefinition() const {
  SourceMassAxis axis;
  const auto spectrum = findFirstNonEmptySpectrum(*this);
  // The search tests intensities only, so the m/z values are checked here: the iterators found in
  // an empty list could not be dereferenced.
  if (spectrum.intensities.empty() || spectrum.mzValues.empty()) {
    return axis;
  }
  const auto [lowest, highest] = std::minmax_element(spectrum.mzValues.begin(), spectrum.mzValues.end());
  axis.minMz = *lowest;
  axis.maxMz = *highest;
  axis.dataPoints = spectrum.mzValues.size();
  axis.type = algorithms::detectMassAxisType(spectrum.mzValues);
  return axis;
}

int Source::getSpectraType() const { return 1; }

std::shared_ptr<Attributes> Source::getAttributes() const { return std::make_shared<Attributes>(); }

void Source::prepare() {}

void Source::addCustomData(IStorage&, const std::map<SpotId, std::uint64_t>&) {}

bool Source::finishReading(Callback&) { return true; }

std::set<SpotId> collectAllSpots(const Source& source) {
  std::set<SpotId> spots;
  collectSourceSpots(source.getRegions(), spots);
  return spots;
}

ImportedSpectrum findFirstNonEmptySpectrum(const Source& source) {
  // Spectra are loaded one at a time and the search stops at the first hit.
  for (const auto spot : collectAllSpots(source)) {
    auto spectrum = source.getSpectrum(spot);
    if (!spectrum.intensities.empty()) {
      return spectrum;
    }
  }
  return {};
}

}  // namespace tavri::ms::importer
