/*
 * Builds the single-bit masks by shifting an unsigned one, since shifting a signed one into bit 31
 * could overflow.
 */
#include "tavri/ms/AttributeRegionFlag.h"

namespace tavri::ms {

std::vector<std::int32_t> getAllAttributeFlags() {
  std::vector<std::int32_t> flags;
  flags.reserve(32);
  for (unsigned bit = 0; bit < 32; ++bit) flags.push_back(static_cast<std::int32_t>(std::uint32_t{1} << bit));
  return flags;
}

}  // namespace tavri::ms
