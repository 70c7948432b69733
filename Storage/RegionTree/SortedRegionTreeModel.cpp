/*
 * Places a region tree model, owned as a child, behind the sorting proxy; lookups map the proxy's
 * index to the source model first.
 */
#include "Storage/RegionTree/SortedRegionTreeModel.h"

#include "Storage/RegionTree/RegionTreeModel.h"

SortedRegionTreeModel::SortedRegionTreeModel(QObject* parent)
    : RegionTreeSortProxy(parent), regionModel_(new RegionTreeModel(this)) {
  setSourceModel(regionModel_);
  sort(0, Qt::AscendingOrder);
}

SortedRegionTreeModel::~SortedRegionTreeModel() = default;

tavri::ms::AbstractRegionPtr SortedRegionTreeModel::getRegion(const QModelIndex& index) const {
  return regionModel_->getRegion(mapToSource(index));
}
