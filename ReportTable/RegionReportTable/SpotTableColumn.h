#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "ReportTable/RegionReportTable/RegionTableColumn.h"

/// General information of a region, one kind per column: 0 number of spectra, 1 area in mm²,
/// 2 raster sizes, 3 the parent region. Every row keeps all four values.
class SpotTableColumn : public RegionTableColumn {
  Q_OBJECT

 public:
  SpotTableColumn(const tavri::ms::AbstractRegionPtrList& regions, int kind, QObject* parent);

  QVariant data(int row, int role) const override;
  QVariant headerData(int role) const override;
  /// Reads the area and rasters, which stores them with the region when they were not yet.
  void addRegion(tavri::ms::AbstractRegionPtr region) override;
  void removeRow(int row) override;
  void clear() override;

  /// "20x20,50x50" → "20µm x 20µm, 50µm x 50µm".
  static QString rasterText(const QString& rasters);

 private:
  int kind_;
  std::vector<double> areas_;
  QStringList rasters_;
  QStringList parents_;
  std::vector<std::uint64_t> spectraCounts_;
};
