#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tavri::ms {
class AbstractRegion;
}  // namespace tavri::ms

/// How many spectra an analysis of the regions works on: one per region for mean and skyline
/// spectra, every spot once for individual spectra. A region deleted meanwhile counts no spot
/// (the task refuses it by name when it is built).
std::size_t countInputSpectra(const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& regions, bool individual);
