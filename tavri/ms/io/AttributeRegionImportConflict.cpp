/*
 * Pairs a refused attribute definition with the reason.
 */
#include "tavri/ms/io/AttributeRegionImportConflict.h"

#include <utility>

#include "tavri/Assert.h"

namespace tavri::ms::io {

AttributeRegionImportConflict::AttributeRegionImportConflict(AttributeRegionImportPtr import,
                                                             AttributeRegionImportConflictTypes conflictType)
    : import_(std::move(import)), conflictType_(conflictType) {
  // Tests the member because the parameter has been moved from; getName dereferences it unchecked.
  TAVRI_ASSERT_NOT_NULL(import_);
}

}  // namespace tavri::ms::io
