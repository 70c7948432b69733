#pragma once

#include <memory>

#include "tavri/ms/MzRange.h"

namespace tavri::ms {
class Quantity;
}  // namespace tavri::ms

/// The range's intervals as an analysis takes them: each at least as wide as the width (about
/// its own centre), sorted, overlapping neighbours split at the middle of their overlap,
/// duplicates dropped. None for no range.
tavri::ms::MzRange::Range normalizedIntervalsOf(const std::shared_ptr<tavri::ms::MzRange>& range,
                                                const tavri::ms::Quantity& width);
