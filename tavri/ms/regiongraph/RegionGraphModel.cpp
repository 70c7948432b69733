/*
 * Guards the rule that a holder made from an id or an object is never empty; the object
 * constructor delegates, so both share one check.
 */
#include "tavri/ms/regiongraph/RegionGraphModel.h"

#include "tavri/Assert.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms::regiongraph {

StorageObjectIdHolder::StorageObjectIdHolder(const std::string& id) : id_(id) {
  TAVRI_ASSERT(!id.empty(), "StorageObjectIdHolder: An id is not allowed to be empty.");
}

StorageObjectIdHolder::StorageObjectIdHolder(const StorageObject& object) : StorageObjectIdHolder(object.getId()) {}

}  // namespace tavri::ms::regiongraph
