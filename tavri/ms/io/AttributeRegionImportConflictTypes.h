#pragma once

namespace tavri::ms::io {

/// Why an attribute definition cannot be merged into a project.
enum class AttributeRegionImportConflictTypes {
  /// The project has an attribute of that name (in any letter case) with another value type.
  INCOMPATIBLE_TYPES = 0,
};

}  // namespace tavri::ms::io
