#pragma once

#include "tavri/Callback.h"
#include "tavri/ms/importer/AbstractMassAxesIterator.h"
#include "tavri/ms/importer/MassAxesSummary.h"

namespace tavri::ms::importer {

/// Folds every axis of the iterator into the widest range and the most data points, reporting
/// progress in percent. A cancelled scan returns what it folded so far.
MassAxesSummary scanMassAxes(AbstractMassAxesIterator& axes, Callback& callback);
MassAxesSummary scanMassAxes(AbstractMassAxesIterator& axes);

}  // namespace tavri::ms::importer
