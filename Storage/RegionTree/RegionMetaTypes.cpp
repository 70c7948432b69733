/*
 * Gives Qt the short names, without the namespace, under which queued signals look up the region,
 * list, object and path types.
 */
#include "Storage/RegionTree/RegionMetaTypes.h"

#include "Storage/RegionTree/RegionTreeModelPath.h"
#include "Storage/StorageObjectMetaTypes.h"

void registerRegionMetaTypes() {
  qRegisterMetaType<tavri::ms::AbstractRegionPtr>("AbstractRegionPtr");
  qRegisterMetaType<tavri::ms::AbstractRegionPtrList>("AbstractRegionPtrList");
  qRegisterMetaType<tavri::ms::StorageObjectPtr>("StorageObjectPtr");
  qRegisterMetaType<RegionTreeModelPath>("RegionTreeModelPath");
}
