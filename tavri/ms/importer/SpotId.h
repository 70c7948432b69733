#pragma once

#include <cstdint>

namespace tavri::ms::importer {

/// One spectrum of a source; each source numbers its own spectra.
using SpotId = std::uint64_t;
/// One measurement grid of a source; a source with a single raster uses 0.
using RasterId = std::uint64_t;

}  // namespace tavri::ms::importer
