#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tavri/ms/SpotList.h"

namespace tavri {
class Callback;
}  // namespace tavri

namespace tavri::ms {
class SpectraGroup;
}  // namespace tavri::ms

namespace tavri::ms::pipeline {

/// For every bin, in how many spectra of the spots it is not zero (NaN counts): how often a
/// peak-list spectrum has a peak there. Reads one spectrum at a time; after the spots at
/// positions 0, 16, 32, ... reports the share of spots done as a percentage and stops when the
/// callback asks to (no counts then). No spots give a count of 0 in every bin.
std::optional<std::vector<double>> countPeaksPerBin(const SpectraGroup& spectraGroup, const SpotList& spots,
                                                    Callback& callback);

/// The count a bin must pass to be a frequent peak: one percent of the spots, at least 1.
double peakCountThreshold(std::uint64_t spotCount);

}  // namespace tavri::ms::pipeline
