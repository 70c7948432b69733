#pragma once

#include <QMetaType>

#include <vector>

#include "tavri/ms/AbstractRegion.h"

namespace tavri::ms {
/// The list of regions that region trees pass in signals and slots.
using AbstractRegionPtrList = std::vector<AbstractRegionPtr>;
}  // namespace tavri::ms

Q_DECLARE_METATYPE(tavri::ms::AbstractRegionPtr)
Q_DECLARE_METATYPE(tavri::ms::AbstractRegionPtrList)

/// Registers the region types under their names for queued connections; safe to call often.
void registerRegionMetaTypes();
