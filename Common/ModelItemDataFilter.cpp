/*
 * Overwrites one role of matching items in a model and keeps the former values by persistent
 * index. setFilter() starts a pass over the whole tree, and the model's signals start further
 * passes below the indexes they report. Since the filter's own writes raise dataChanged too,
 * apply() skips items that are already remembered or already hold the target value, which stops
 * the passes from feeding themselves. The model is not owned.
 */
#include "Common/ModelItemDataFilter.h"

#include <QAbstractItemModel>

ModelItemDataFilter::ModelItemDataFilter(QObject* parent, bool restore) : QObject(parent), restore_(restore) {}

ModelItemDataFilter::~ModelItemDataFilter() {
  // This writes to the model through a plain pointer, so the model must still exist at this point
  // or have been taken away with setModel(nullptr).
  restore();
}

void ModelItemDataFilter::connectModel() {
  connect(model_, &QAbstractItemModel::dataChanged, this, &ModelItemDataFilter::onModelDataChanged);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &ModelItemDataFilter::onRowsInserted);
  connect(model_, &QAbstractItemModel::columnsInserted, this, &ModelItemDataFilter::onColsInserted);
  connect(model_, &QAbstractItemModel::modelReset, this, &ModelItemDataFilter::onModelReset);
}

void ModelItemDataFilter::disconnectModel() {
  // Drops every connection from the model to this object at once, so a signal added in
  // connectModel() needs no counterpart here.
  disconnect(model_, nullptr, this, nullptr);
}

// Only the signals are connected here; a first pass over the new model needs setFilter() or a
// model reset.
void ModelItemDataFilter::setModel(QAbstractItemModel* model) {
  if (model_ != nullptr) disconnectModel();
  model_ = model;
  if (model_ != nullptr) connectModel();
}

void ModelItemDataFilter::setFilter(int filterRole, const QVariant& filterValue, int targetRole,
                                    const QVariant& targetValue, int matchMode) {
  // The old values go back before the fields change, because restore() writes them under the
  // current targetRole_. After that the memory is cleared, or items touched by the old filter
  // would be skipped by the new one.
  restore();
  remembered_.clear();
  filterRole_ = filterRole;
  filterValue_ = filterValue;
  targetRole_ = targetRole;
  targetValue_ = targetValue;
  matchMode_ = matchMode;
  apply(QModelIndex());
}

void ModelItemDataFilter::restore() {
  if (!restore_ || model_ == nullptr) return;
  // Writing back raises dataChanged, which must not re-apply the filter.
  disconnectModel();
  for (auto it = remembered_.cbegin(); it != remembered_.cend(); ++it) {
    // A persistent index turns invalid when its item is removed; such an entry has nowhere to go
    // back to.
    if (it.key().isValid()) model_->setData(it.key(), it.value(), targetRole_);
  }
  connectModel();
}

bool ModelItemDataFilter::matches(const QModelIndex& index) const {
  const QVariant data = index.data(filterRole_);
  if (matchMode_ == 0) return data == filterValue_;
  if (matchMode_ == 1) return data != filterValue_;
  // A mode other than 0 and 1 matches nothing, so the filter then changes no item.
  return false;
}

// Goes depth first through the items below the parent; the parent itself is not tested. An invalid
// parent stands for the root and so covers the whole tree.
void ModelItemDataFilter::apply(const QModelIndex& parent) {
  if (model_ == nullptr) return;
  // The counts are read again each time: setting data may change the model.
  for (int row = 0; row < model_->rowCount(parent); ++row) {
    for (int column = 0; column < model_->columnCount(parent); ++column) {
      const QModelIndex index = model_->index(row, column, parent);
      if (!index.isValid()) break;
      if (matches(index) && index.data(targetRole_) != targetValue_ &&
          !remembered_.contains(QPersistentModelIndex(index))) {
        // The value has to be read before setData() replaces it. Values are remembered without the
        // restore flag as well, since the check above relies on them.
        remembered_.insert(QPersistentModelIndex(index), index.data(targetRole_));
        model_->setData(index, targetValue_, targetRole_);
      }
      apply(index);
    }
  }
}

void ModelItemDataFilter::onModelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
  if (model_ == nullptr) return;
  for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
      apply(model_->index(row, column, topLeft.parent()));
    }
  }
}

void ModelItemDataFilter::onRowsInserted(const QModelIndex& parent, int first, int last) {
  if (model_ == nullptr) return;
  for (int row = first; row <= last; ++row) {
    for (int column = 0; column < model_->columnCount(parent); ++column) apply(model_->index(row, column, parent));
  }
}

void ModelItemDataFilter::onColsInserted(const QModelIndex& parent, int first, int last) {
  if (model_ == nullptr) return;
  for (int row = 0; row < model_->rowCount(parent); ++row) {
    for (int column = first; column <= last; ++column) apply(model_->index(row, column, parent));
  }
}

void ModelItemDataFilter::onModelReset() {
  // A reset invalidates the persistent indexes held so far, so no item counts as remembered and
  // the pass starts again from the root.
  apply(QModelIndex());
}
