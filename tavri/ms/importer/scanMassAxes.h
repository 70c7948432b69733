#pragma once

#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/importer/AbstractMassAxesIterator.h"
#include "tavri/ms/importer/MassAxesSummary.h"

namespace tavri::ms::importer {

class Source;

/// Folds every axis of the iterator into the widest range and the most data points, reporting
/// progress in percent. A cancelled scan returns what it folded so far.
MassAxesSummary scanMassAxes(AbstractMassAxesIterator& axes, Callback& callback);
MassAxesSummary scanMassAxes(AbstractMassAxesIterator& axes);

/// True when every spectrum of every source has exactly the same m/z values (also for no
/// sources); a source's first non-empty spectrum stands for all of its spectra.
bool hasIdenticalMassAxes(const std::vector<const Source*>& sources);
/// True when every source's mass axis definition has the type of the first source's.
bool hasSameMassAxisType(const std::vector<const Source*>& sources);

}  // namespace tavri::ms::importer
