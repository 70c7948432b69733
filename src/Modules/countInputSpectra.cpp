/*
 * Counts the regions themselves, or gathers the spots of the regions that still exist into one
 * list and takes its size.
 */
#include "src/Modules/countInputSpectra.h"

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/SpotList.h"

std::size_t countInputSpectra(const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& regions, bool individual) {
  if (!individual) return regions.size();
  tavri::ms::SpotList spots;
  for (const auto& region : regions) {
    // A deleted region is passed over before its spots are asked for.
    if (region->exists()) spots.add(region->getSpots().toVector());
  }
  return spots.size();
}
