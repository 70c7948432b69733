#pragma once

#include <QString>
#include <boost/numeric/interval.hpp>  // intervals held by value
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "ReportTable/RegionReportTable/RegionTableColumn.h"
#include "tavri/ms/MzRange.h"  // the intervals of one m/z image

namespace tavri::ms {
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms

/// The mean (mode 0) or maximum (mode 1) intensity of a region's stored mean spectrum inside
/// the intervals of one m/z image; the maximum reads the skyline and is never below 0.
class MzRangeTableColumn : public RegionTableColumn {
  Q_OBJECT

 public:
  MzRangeTableColumn(const tavri::ms::AbstractRegionPtrList& regions, tavri::ms::MzRange::Range intervals,
                     std::shared_ptr<tavri::ms::Normalization> normalization,
                     std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup, int mode, QString title, QObject* parent);

  QVariant data(int row, int role) const override;
  QVariant headerData(int role) const override;
  void addRegion(tavri::ms::AbstractRegionPtr region) override;
  void removeRow(int row) override;
  void clear() override;

 private:
  /// The bins of the intervals, one list after the other; read once from the mass axis.
  const std::vector<std::uint64_t>& binIndexes();

  tavri::ms::MzRange::Range intervals_;
  std::shared_ptr<tavri::ms::Normalization> normalization_;
  std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup_;
  int mode_;
  QString title_;
  std::vector<double> values_;
  std::deque<bool> hasSpectrum_;
  std::optional<std::vector<std::uint64_t>> binIndexes_;
};
