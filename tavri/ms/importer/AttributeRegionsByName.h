#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace tavri::ms {
class AttributeRegion;
}

namespace tavri::ms::importer {

/// The attributes of a new project by their stored name (exact, case-sensitive), so imported
/// attribute values find their attribute.
using AttributeRegionsByName = std::unordered_map<std::string, std::shared_ptr<AttributeRegion>>;

}  // namespace tavri::ms::importer
