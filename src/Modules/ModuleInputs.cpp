/*
 * Holds the stateless helpers that createTask implementations share: preparing a range's intervals
 * and wording the record's entries.
 */
#include "src/Modules/ModuleInputs.h"

#include <boost/numeric/interval.hpp>

#include <locale>
#include <sstream>

#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/ThresholdMzRange.h"

ModuleInputs::~ModuleInputs() = default;

tavri::ms::MzRange::Range ModuleInputs::normalizedIntervals(const std::shared_ptr<tavri::ms::MzRange>& range,
                                                            const tavri::ms::Quantity& width) {
  // A missing range yields an empty list, so callers can pass on a failed lookup unchecked.
  if (!range) return {};
  tavri::ms::MzRange::Range intervals = range->getIntervals();
  tavri::ms::normalizeIntervals(intervals, width, true);
  return intervals;
}

const char* ModuleInputs::spectrumModeText(int mode) {
  switch (mode) {
    case 1: return "Mean";
    case 2: return "Skyline";
    default: return "All spectra";
  }
}

void ModuleInputs::addMzRangeThreshold(tavri::ms::MetaInformation& record,
                                       const std::shared_ptr<tavri::ms::MzRange>& range) {
  // The cast gives null both for a null range and for one without a threshold; either way the
  // record stays untouched.
  const auto threshold = std::dynamic_pointer_cast<tavri::ms::ThresholdMzRange>(range);
  if (!threshold) return;
  std::ostringstream value;
  // Keeps the decimal point whatever the global locale: 0.5 is written "0.5", never "0,5".
  value.imbue(std::locale::classic());
  value << threshold->getThreshold();
  record.setValue("MzRange threshold", value.str());
  record.setValue("MzRange threshold mode", threshold->getThresholdMode() == 0 ? "Lower" : "Upper");
}
