#pragma once

#include <functional>
#include <memory>

#include "tavri/ms/MzRange.h"

class QWidget;
class SaveStorageObjectDialog;

namespace tavri::ms {
class IStorage;
class SpectraGroup;
}  // namespace tavri::ms

/// Fits the intervals to the shown data set's mass axis (asking before truncating, refusing
/// when nothing fits or no data set is shown), then names and stores them as a new m/z-interval
/// object through the save dialog. Every failure is shown to the user. `runDialog` runs the save
/// dialog (its exec() when empty) and returns its result.
void saveMzIntervals(QWidget* parent, const std::shared_ptr<tavri::ms::IStorage>& storage,
                     const std::shared_ptr<tavri::ms::SpectraGroup>& spectraGroup,
                     tavri::ms::MzRange::Range intervals,
                     const std::function<int(SaveStorageObjectDialog&)>& runDialog = {});
