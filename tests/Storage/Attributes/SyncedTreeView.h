#pragma once

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <vector>

namespace tavri::test {

/// A region tree view as its hosts build it: a tree view over a sort proxy over the model.
struct SyncedTreeView {
  explicit SyncedTreeView(int columns) : model(0, columns) {
    proxy.setSourceModel(&model);
    view.setModel(&proxy);
  }
  /// The logical column at each visual position.
  std::vector<int> order() const {
    std::vector<int> logical;
    for (int position = 0; position < view.header()->count(); ++position) {
      logical.push_back(view.header()->logicalIndex(position));
    }
    return logical;
  }

  QStandardItemModel model;
  QSortFilterProxyModel proxy;
  QTreeView view;
};

}  // namespace tavri::test
