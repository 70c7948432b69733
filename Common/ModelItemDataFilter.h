#pragma once

#include <QMap>
#include <QObject>
#include <QPersistentModelIndex>
#include <QVariant>

class QAbstractItemModel;

/// Forces the data under a target role of every item whose filter-role data equals (mode 0) or
/// differs from (mode 1) a value, remembering what the items held; used to make rows bold.
/// With the restore flag the remembered values come back on a new filter and on destruction.
class ModelItemDataFilter : public QObject {
  Q_OBJECT
public:
  ModelItemDataFilter(QObject* parent, bool restore);
  ~ModelItemDataFilter() override;

  void setModel(QAbstractItemModel* model);
  void setFilter(int filterRole, const QVariant& filterValue, int targetRole, const QVariant& targetValue,
                 int matchMode);

public Q_SLOTS:
  void onModelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
  void onRowsInserted(const QModelIndex& parent, int first, int last);
  void onColsInserted(const QModelIndex& parent, int first, int last);
  void onModelReset();

private:
  void connectModel();
  void disconnectModel();
  void restore();
  void apply(const QModelIndex& parent);
  bool matches(const QModelIndex& index) const;

  QAbstractItemModel* model_ = nullptr;
  int filterRole_ = 0;
  QVariant filterValue_;
  int targetRole_ = 0;
  QVariant targetValue_;
  int matchMode_ = 0;
  bool restore_;
  QMap<QPersistentModelIndex, QVariant> remembered_;
};
