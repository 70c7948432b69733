#pragma once

#include <string>

#include "tavri/ms/io/AttributeRegionImport.h"
#include "tavri/ms/io/AttributeRegionImportConflictTypes.h"

namespace tavri::ms::io {

/// An attribute definition that the target project cannot take, and why.
class AttributeRegionImportConflict {
public:
  AttributeRegionImportConflict(AttributeRegionImportPtr import, AttributeRegionImportConflictTypes conflictType);

  AttributeRegionImportConflictTypes getConflictType() const { return conflictType_; }
  /// The name of the conflicting definition.
  const std::string& getName() const { return import_->getName(); }

private:
  AttributeRegionImportPtr import_;
  AttributeRegionImportConflictTypes conflictType_;
};

}  // namespace tavri::ms::io
