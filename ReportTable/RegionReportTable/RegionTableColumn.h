#pragma once

#include <QObject>
#include <QVariant>

#include "Storage/RegionTree/RegionMetaTypes.h"  // regions in the interface

/// One column of the region report table after "Regions": one value per row, computed when a
/// region enters the table. Derived constructors fill the rows already shown.
class RegionTableColumn : public QObject {
  Q_OBJECT

 public:
  explicit RegionTableColumn(QObject* parent);

  virtual QVariant data(int row, int role) const = 0;
  virtual QVariant headerData(int role) const = 0;
  virtual void addRegion(tavri::ms::AbstractRegionPtr region) = 0;
  virtual void removeRow(int row) = 0;
  virtual void clear() = 0;
};
