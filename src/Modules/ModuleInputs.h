#pragma once

#include <memory>

#include "tavri/ms/MzRange.h"

namespace tavri::ms {
class IStorage;
class MetaInformation;
class Quantity;
}  // namespace tavri::ms
class ModuleTask;

/// A module's inputs as its dialog held them when OK was pressed: every widget value and
/// chosen object (a ChosenObject, with its name) copied on the GUI thread into plain fields of
/// a subclass. The task is then built from those fields alone, on the preparation dialog's
/// background thread, where no widget may be touched.
class ModuleInputs {
public:
  ModuleInputs() = default;
  ModuleInputs(const ModuleInputs&) = delete;
  ModuleInputs& operator=(const ModuleInputs&) = delete;
  virtual ~ModuleInputs();

  /// Background thread: a new task over the project storage (which takes its snapshot), with the
  /// module's record ("Tool", "Parameters", "Input Data") and fields, the chosen objects taken
  /// from the snapshot; null when none can be built. Throws to refuse, with a text for the user.
  virtual ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const = 0;

  /// For a threshold m/z range, "MzRange threshold" (6 significant digits) and "MzRange threshold
  /// mode" ("Lower" for mode 0, which keeps the intervals below the threshold, "Upper" else)
  /// at the record's path; nothing for other ranges.
  /// The range's intervals normalised with the width, overlapping neighbours split; none for
  /// no range.
  static tavri::ms::MzRange::Range normalizedIntervals(const std::shared_ptr<tavri::ms::MzRange>& range,
                                                       const tavri::ms::Quantity& width);
  /// "All spectra", "Mean" or "Skyline" for the spectra of spots (0), the regions' mean (1) or
  /// skyline (2) spectra.
  static const char* spectrumModeText(int mode);

  static void addMzRangeThreshold(tavri::ms::MetaInformation& record, const std::shared_ptr<tavri::ms::MzRange>& range);
};
