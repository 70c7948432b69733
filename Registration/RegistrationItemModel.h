#pragma once

#include <QAbstractItemModel>
#include <QMetaType>
#include <QModelIndex>
#include <QVariant>

#include <vector>

#include "Registration/RegionRegistration.h"

/// The sections of a 3-D registration as a flat table: a check box, the region's full name,
/// Z, thickness and the region's date. Ticking a fresh section stacks it on the highest
/// selected one; Z and thickness can be edited while a section is selected. Works on the
/// wizard's list directly; unticked rows read grey.
class RegistrationItemModel : public QAbstractItemModel {
  Q_OBJECT

public:
  RegistrationItemModel(std::vector<RegionRegistration>& records, QObject* parent);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  /// With fewer than two sections nothing changes, yet the call succeeds.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  /// Sorts the list into registration order (selected first, by ascending Z).
  void sortIntoRegistrationOrder();
  /// Every section gets Z 0 and thickness 1; the selection stays.
  void resetEntries();

private:
  std::vector<RegionRegistration>& records_;
};

Q_DECLARE_METATYPE(RegionRegistration*)
