#pragma once

#include <vector>

#include "tavri/ms/importer/SourceMassAxis.h"

namespace tavri::ms::importer::dornet {

/// Lowest and highest m/z and number of values of one spectrum of a sequence source; an empty
/// spectrum is an assertion failure.
SourceMassAxis spectrumMassRange(const std::vector<double>& samplePositions);

}  // namespace tavri::ms::importer::dornet
