/*
 * Keeps the spectra count, area, raster text and parent name of each region in four lists and
 * shows the one that kind_ selects. addRegion, removeRow and clear change all four lists together,
 * so one row number fits them all and the length of spectraCounts_ stands for every list. data and
 * headerData switch on the same kinds and must be extended together.
 */
#include "ReportTable/RegionReportTable/SpotTableColumn.h"

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/SpotList.h"

SpotTableColumn::SpotTableColumn(const tavri::ms::AbstractRegionPtrList& regions, int kind, QObject* parent)
    : RegionTableColumn(parent), kind_(kind) {
  for (const auto& region : regions) addRegion(region);
}

// Traced for 20x20,50x50: replacing x gives 20µm x 20,50µm x 50, replacing the comma gives 20µm x
// 20µm, 50µm x 50, and the last unit is appended at the end.
QString SpotTableColumn::rasterText(const QString& rasters) {
  const QString unit = QString("%0m").replace("%0", QString(QChar(0x00B5)));
  QString text = rasters;
  text.replace("x", unit + " x ");
  text.replace(",", unit + ", ");
  return text + unit;
}

void SpotTableColumn::addRegion(tavri::ms::AbstractRegionPtr region) {
  spectraCounts_.push_back(region->getSpots().size());
  areas_.push_back(region->getArea());
  rasters_.append(rasterText(QString::fromStdString(region->getRastersText())));
  const auto parent = region->getParent();
  parents_.append(parent ? QString::fromStdString(parent->getFullName()) : QString());
}

void SpotTableColumn::removeRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= spectraCounts_.size()) return;
  spectraCounts_.erase(spectraCounts_.begin() + row);
  areas_.erase(areas_.begin() + row);
  rasters_.removeAt(row);
  parents_.removeAt(row);
}

void SpotTableColumn::clear() {
  spectraCounts_.clear();
  areas_.clear();
  rasters_.clear();
  parents_.clear();
}

QVariant SpotTableColumn::data(int row, int role) const {
  if (row < 0 || static_cast<std::size_t>(row) >= spectraCounts_.size()) return {};
  if (role != Qt::DisplayRole && role != Qt::UserRole) return {};
  const auto r = static_cast<std::size_t>(row);
  switch (kind_) {
    case 0:
      return QVariant::fromValue<qulonglong>(spectraCounts_[r]);
    case 1:
      // Sorting uses the raw number, as text would put 10 before 9; an area of 2500000 is shown as
      // 2.5.
      if (role == Qt::UserRole) return areas_[r];
      // "%1" with a double: six significant digits, "." whatever the locale.
      return QString("%1").arg(areas_[r] / 1000000.0);
    case 2:
      return rasters_[row];
    case 3:
      return parents_[row];
    default:
      return {};
  }
}

QVariant SpotTableColumn::headerData(int role) const {
  if (role != Qt::DisplayRole) return {};
  switch (kind_) {
    case 0:
      return tr("Number of spectra");
    case 1:
      return QString::fromUtf8("Area [mm²]");
    case 2:
      return tr("Raster");
    case 3:
      return tr("Parents");
    default:
      return {};
  }
}
