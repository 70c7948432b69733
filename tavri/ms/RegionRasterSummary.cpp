/*
 * Sums spot areas and gathers the distinct raster sizes as texts in order of first appearance.
 */
#include "tavri/ms/RegionRasterSummary.h"

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>

#include "tavri/utils/StringUtils.h"

namespace tavri::ms {

void RegionRasterSummary::add(std::vector<double> spotSize) {
  // Makes both indexes below valid and keeps depth out of the comparison.
  spotSize.resize(2, 0.0);
  // Added before the duplicate check: two 50 by 50 spots give area 5000 but one text.
  area_ += spotSize[0] * spotSize[1];
  // Plain == so that a NaN size never matches an earlier one.
  if (std::find(sizes_.begin(), sizes_.end(), spotSize) != sizes_.end()) return;
  // Sizes are compared untruncated, so 50.2 and 50.7 each add a "50".
  texts_.push_back(std::to_string(static_cast<std::uint64_t>(spotSize[0])) + "x" +
                   std::to_string(static_cast<std::uint64_t>(spotSize[1])));
  sizes_.push_back(std::move(spotSize));
}

std::string RegionRasterSummary::getRastersText() const { return utils::joinStrings(texts_, ','); }

std::string RegionRasterSummary::getAreaText() const {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(6) << area_;
  return text.str();
}

}  // namespace tavri::ms
