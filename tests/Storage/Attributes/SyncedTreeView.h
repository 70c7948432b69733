#pragma once

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include <vector>

#include "Storage/RegionTree/RegionTreeModel.h"
#include "tavri/ms/AbstractRegion.h"

namespace tavri::test {

/// A region tree view as its hosts build it: a tree view over a sort proxy over a region tree
/// model, with the regions below the root when one is given.
struct SyncedTreeView {
  explicit SyncedTreeView(const ms::AbstractRegionPtr& root = nullptr) {
    if (root) model.setRootRegion(root);
    proxy.setSourceModel(&model);
    view.setModel(&proxy);
  }

  RegionTreeModel model;
  QSortFilterProxyModel proxy;
  QTreeView view;
};

}  // namespace tavri::test
