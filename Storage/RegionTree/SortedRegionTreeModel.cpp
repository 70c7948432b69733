#include "Storage/RegionTree/SortedRegionTreeModel.h"

#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/StorageObjectItemRole.h"

SortedRegionTreeModel::SortedRegionTreeModel(QObject* parent)
    : QSortFilterProxyModel(parent), regionModel_(new RegionTreeModel(this)) {
  setSortRole(SortKeyRole);
  setSortCaseSensitivity(Qt::CaseInsensitive);
  setSourceModel(regionModel_);
  sort(0, Qt::AscendingOrder);
}

SortedRegionTreeModel::~SortedRegionTreeModel() = default;

tavri::ms::AbstractRegionPtr SortedRegionTreeModel::getRegion(const QModelIndex& index) const {
  return regionModel_->getRegion(mapToSource(index));
}
