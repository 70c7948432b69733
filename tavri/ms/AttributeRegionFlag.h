#pragma once

#include <cstdint>
#include <vector>

namespace tavri::ms {

/// The bits of an attribute's flag word (stored as "Flags"). The bit of value 1 has no flag.
enum AttributeRegionFlag : std::int32_t {
  NO_FLAGS = 0,
  VALUE_EDITABLE = 2,
  NAME_EDITABLE = 4,
  TYPE_EDITABLE = 8,
  REGION_VISIBLE = 16,
  COLUMN_VISIBLE = 32,
  DELETEABLE = 64,
  /// A region without a value takes its nearest ancestor's; a value sits on one level of a branch.
  INHERITABLE = 128,
  /// REGION_VISIBLE may be switched.
  REGIONABLE = 256,
  PREDEFINED = 512,
};

/// The flag word of an attribute without stored flags: every flag but REGION_VISIBLE and PREDEFINED.
inline constexpr std::int32_t kDefaultAttributeFlags = VALUE_EDITABLE | NAME_EDITABLE | TYPE_EDITABLE |
                                                       COLUMN_VISIBLE | DELETEABLE | INHERITABLE | REGIONABLE;

/// The 32 single bits of a flag word, from 1 up to bit 31 (the sign bit).
std::vector<std::int32_t> getAllAttributeFlags();

}  // namespace tavri::ms
