/*
 * Visits the direct child groups of the m/z ranges group and writes a 32-bit 0 into those whose
 * type tag and matching intervals tag show that their intervals were given.
 */
#include "tavri/ms/storage/hdf5/JoinConsecutiveChange.h"

#include <cstdint>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/LegacyNames.h"
#include "tavri/ms/storage/hdf5/SchemaStepTools.h"

namespace tavri::ms::storage::hdf5 {

ChangeResult JoinConsecutiveChange::apply(HDF5File& file) {
  const Hdf5Path ranges = Hdf5Path().append(kMzRanges);
  for (const auto& child : file.getChildGroups(ranges)) {
    const Hdf5Path range = ranges.append(child);
    const std::string type = getTypeTag(file, range);
    // Each type counts only with its own tag: a threshold range that carries just the correlation
    // tag is left untouched.
    const bool givenIntervals =
        (type == kThresholdMzRange && !file.getTag(range, kInputMzIntervals).empty()) ||
        (type == kCorrelationMzRange && !file.getTag(range, kInputCorrelateOnMzIntervals).empty());
    if (givenIntervals) file.writeValue(range.append(kJoinConsecutiveBins), std::int32_t{0});
  }
  return {};
}

}  // namespace tavri::ms::storage::hdf5
