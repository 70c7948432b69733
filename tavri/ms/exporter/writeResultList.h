#pragma once

#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/Quantity.h"

namespace tavri::ms::exporter {

/// Interval width that writeResultList widens narrower intervals to; the object manager sets
/// it to the project's interval width before every export. Process-wide, one thread at a time.
extern Quantity resultListIntervalWidth;
/// Whether writeResultList splits overlapping intervals at the middle of their overlap (true)
/// or merges them (false).
extern bool resultListSplitOverlaps;

/// Writes the intervals as a Rastovue result list (".vrl" appended unless the UTF-8 path ends
/// with exactly ".vrl"), after normalising them with the two settings above: one "Result" peak
/// filter per interval in ascending order, colour k with written interval k, lines ended by
/// CR LF. Throws std::invalid_argument when there are fewer colours than intervals, and
/// std::runtime_error naming the path when the file cannot be written; no partial file is left.
void writeResultList(MzRange::Range intervals, const std::vector<std::string>& colours, const std::string& path);

}  // namespace tavri::ms::exporter
