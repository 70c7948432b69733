/*
 * Holds one intensity per region: the mean or the maximum over the mass bins that fall in the
 * given intervals. addRegion works the value out once from the region's mean spectrum and stores
 * it, with a flag telling a real value from a placeholder; data only reads these back. values_ and
 * hasSpectrum_ must stay the same length, one entry per row. The bins depend on the axis and
 * intervals alone, so they are searched once and shared by all regions.
 */
#include "ReportTable/RegionReportTable/MzRangeTableColumn.h"

#include <utility>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"

MzRangeTableColumn::MzRangeTableColumn(const tavri::ms::AbstractRegionPtrList& regions,
                                       tavri::ms::MzRange::Range intervals,
                                       std::shared_ptr<tavri::ms::Normalization> normalization,
                                       std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup, int mode, QString title,
                                       QObject* parent)
    : RegionTableColumn(parent),
      intervals_(std::move(intervals)),
      normalization_(std::move(normalization)),
      spectraGroup_(std::move(spectraGroup)),
      mode_(mode),
      title_(std::move(title)) {
  for (const auto& region : regions) addRegion(region);
}

const std::vector<std::uint64_t>& MzRangeTableColumn::binIndexes() {
  // Searched on first use, then kept, even when there was no mass axis and the search ran on an
  // empty one.
  if (!binIndexes_) {
    std::vector<double> axis;
    const auto massAxis = spectraGroup_ ? spectraGroup_->getGlobalMassAxis() : nullptr;
    if (massAxis) massAxis->getPositions(axis);
    binIndexes_ = tavri::ms::findMassIndicesInIntervals(axis, intervals_);
  }
  return *binIndexes_;
}

void MzRangeTableColumn::addRegion(tavri::ms::AbstractRegionPtr region) {
  // The row is added before the early returns, so each of them leaves a row with 0 and no
  // spectrum.
  values_.push_back(0);
  hasSpectrum_.push_back(false);
  const auto spectrum = region->getMeanSpectrum(normalization_);
  if (!spectrum) return;
  const std::vector<double> intensities = mode_ == 0 ? spectrum->getIntensities() : spectrum->getSkyline();
  const auto& indexes = binIndexes();
  std::size_t used = 0;
  double value = 0;
  for (const auto index : indexes) {
    // A stored spectrum shorter than the axis has no value there.
    if (index >= intensities.size()) continue;
    const double intensity = intensities[index];
    ++used;
    // Bins of 2, 4 and 9 give a mean of 5 or a maximum of 9; the maximum starts from 0, so it is
    // never negative.
    if (mode_ == 0) {
      value += intensity;
    } else if (intensity > value) {
      value = intensity;
    }
  }
  // Also keeps the mean from dividing by zero.
  if (used == 0) return;
  values_.back() = mode_ == 0 ? value / static_cast<double>(used) : value;
  hasSpectrum_.back() = true;
}

void MzRangeTableColumn::removeRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= values_.size()) return;
  values_.erase(values_.begin() + row);
  hasSpectrum_.erase(hasSpectrum_.begin() + row);
}

void MzRangeTableColumn::clear() {
  values_.clear();
  hasSpectrum_.clear();
}

QVariant MzRangeTableColumn::data(int row, int role) const {
  if (row < 0 || static_cast<std::size_t>(row) >= values_.size()) return {};
  const auto r = static_cast<std::size_t>(row);
  if (role == Qt::DisplayRole) {
    if (hasSpectrum_[r]) return values_[r];
    return QString("No spectrum available");
  }
  // A row without a spectrum gives 0 here, not the text.
  if (role == Qt::UserRole) return values_[r];
  return {};
}

QVariant MzRangeTableColumn::headerData(int role) const {
  if (role != Qt::DisplayRole) return {};
  const QString normalization =
      normalization_ ? QString::fromStdString(normalization_->getName().toString()) : QString("No Normalization");
  return QString(mode_ == 0 ? "Mean: " : "Max: ") + title_ + " - " + normalization;
}
