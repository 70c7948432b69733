#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "ReportTable/RegionReportTable/RegionTableColumn.h"

namespace tavri::ms {
class Labels;
}

/// How many of a region's spectra carry one class of a segmentation, and their share; the
/// value -1 counts the region's spectra the segmentation leaves without a label.
class LabelTableColumn : public RegionTableColumn {
  Q_OBJECT

 public:
  /// The labels are loaded by the caller.
  LabelTableColumn(const tavri::ms::AbstractRegionPtrList& regions, std::shared_ptr<tavri::ms::Labels> labels,
                   std::uint64_t value, QObject* parent);

  QVariant data(int row, int role) const override;
  QVariant headerData(int role) const override;
  void addRegion(tavri::ms::AbstractRegionPtr region) override;
  void removeRow(int row) override;
  void clear() override;

 private:
  std::shared_ptr<tavri::ms::Labels> labels_;
  std::uint64_t value_;
  std::vector<std::uint64_t> counts_;
  std::vector<std::uint64_t> totals_;
  QString name_;
};
