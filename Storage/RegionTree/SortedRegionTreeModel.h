#pragma once

#include "Storage/RegionTree/RegionTreeSortProxy.h"

#include "tavri/ms/AbstractRegion.h"  // for AbstractRegionPtr

class QObject;
class RegionTreeModel;

/// The project's regions as the dialogs that offer them show them: a region tree model, owned,
/// behind this proxy, which sorts the names by column 0 as every region tree does.
class SortedRegionTreeModel : public RegionTreeSortProxy {
  Q_OBJECT

public:
  explicit SortedRegionTreeModel(QObject* parent);
  ~SortedRegionTreeModel() override;

  RegionTreeModel* getRegionModel() const { return regionModel_; }
  /// The region of one of this proxy's rows; null for group rows and invalid indexes.
  tavri::ms::AbstractRegionPtr getRegion(const QModelIndex& index) const;

private:
  RegionTreeModel* regionModel_;
};
