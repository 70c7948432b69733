#pragma once

#include <QStringList>
#include <memory>

#include "ReportTable/RegionReportTable/RegionTableColumn.h"

namespace tavri::ms {
class AttributeRegion;
}

/// The value a region holds itself (not inherited) for one region attribute; empty without one.
class RegionPropertyTableColumn : public RegionTableColumn {
  Q_OBJECT

 public:
  RegionPropertyTableColumn(const tavri::ms::AbstractRegionPtrList& regions,
                            std::shared_ptr<tavri::ms::AttributeRegion> attribute, QObject* parent);

  /// No sort value: sorting by it keeps the rows' order.
  QVariant data(int row, int role) const override;
  QVariant headerData(int role) const override;
  void addRegion(tavri::ms::AbstractRegionPtr region) override;
  void removeRow(int row) override;
  void clear() override;

 private:
  std::shared_ptr<tavri::ms::AttributeRegion> attribute_;
  QStringList values_;
};
