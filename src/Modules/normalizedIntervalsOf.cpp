/*
 * Normalises a copy of the range's intervals to the given width, so the range itself keeps its own
 * intervals.
 */
#include "src/Modules/normalizedIntervalsOf.h"

#include <boost/numeric/interval.hpp>

#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Quantity.h"

tavri::ms::MzRange::Range normalizedIntervalsOf(const std::shared_ptr<tavri::ms::MzRange>& range,
                                                const tavri::ms::Quantity& width) {
  // A null range gives an empty result, so callers need no check of their own.
  if (!range) return {};
  auto intervals = range->getIntervals();
  tavri::ms::normalizeIntervals(intervals, width, true);
  return intervals;
}
