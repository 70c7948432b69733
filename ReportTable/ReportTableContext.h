/*
 * Bundles the project data a report table needs in one object. The opener passes the storage,
 * interval width, sample positions and attribute sync to the constructor and adds the rest through
 * setters; RegionReportTable::setContext then reads it and copies what it keeps. Copying a region
 * list copies shared pointers, so the regions themselves stay shared with the project.
 */
#pragma once

#include <boost/numeric/interval.hpp>  // intervals held by value
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "tavri/ms/MzRange.h"   // the m/z images' intervals
#include "tavri/ms/Quantity.h"  // a member by value

namespace tavri::ms {
class AbstractRegion;
class AttributeRegion;
class IStorage;
class Labels;
class Normalization;
class SamplePositions;
class SpectraGroup;
}  // namespace tavri::ms

class ViewAttributeSync;

/// What the report tables show of the open project: its storage and mass axis and what the
/// main window's views show of it. A plain record the opener fills once; the tables keep copies.
class ReportTableContext {
 public:
  using RegionList = std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>;

  ReportTableContext(std::shared_ptr<tavri::ms::IStorage> storage, const tavri::ms::Quantity& intervalWidth,
                     std::shared_ptr<tavri::ms::SamplePositions> samplePositions, ViewAttributeSync* viewAttributeSync);

  std::shared_ptr<tavri::ms::IStorage> getStorage() const { return storage_; }
  tavri::ms::Quantity getIntervalWidth() const { return intervalWidth_; }
  std::shared_ptr<tavri::ms::SamplePositions> getSamplePositions() const { return samplePositions_; }
  // RegionReportTable tests this for null before it adds its tree view.
  ViewAttributeSync* getViewAttributeSync() const { return viewAttributeSync_; }

  RegionList getRegions() const { return regions_; }
  // Takes the list by value and moves it in, so a caller that passes a temporary avoids a copy;
  // the other list and pointer setters work the same way.
  void setRegions(RegionList regions) { regions_ = std::move(regions); }
  std::shared_ptr<tavri::ms::Normalization> getNormalization() const { return normalization_; }
  void setNormalization(std::shared_ptr<tavri::ms::Normalization> normalization) {
    normalization_ = std::move(normalization);
  }
  std::shared_ptr<tavri::ms::SpectraGroup> getSpectraGroup() const { return spectraGroup_; }
  void setSpectraGroup(std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup) {
    spectraGroup_ = std::move(spectraGroup);
  }
  /// All bits set marks an invalid spot.
  std::vector<std::uint64_t> getSpectrumSpots() const { return spectrumSpots_; }
  void setSpectrumSpots(std::vector<std::uint64_t> spots) { spectrumSpots_ = std::move(spots); }
  /// One interval list per m/z image shown.
  const std::vector<tavri::ms::MzRange::Range>& getMzImageIntervals() const { return mzImageIntervals_; }
  void setMzImageIntervals(std::vector<tavri::ms::MzRange::Range> intervals) {
    mzImageIntervals_ = std::move(intervals);
  }
  RegionList getPreselectedRegions() const { return preselectedRegions_; }
  void setPreselectedRegions(RegionList regions) { preselectedRegions_ = std::move(regions); }
  std::shared_ptr<tavri::ms::Labels> getLabels() const { return labels_; }
  void setLabels(std::shared_ptr<tavri::ms::Labels> labels) { labels_ = std::move(labels); }
  std::shared_ptr<tavri::ms::MzRange> getMzRange() const { return mzRange_; }
  void setMzRange(std::shared_ptr<tavri::ms::MzRange> mzRange) { mzRange_ = std::move(mzRange); }
  std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> getAttributeRegions() const { return attributeRegions_; }
  void setAttributeRegions(std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> attributeRegions) {
    attributeRegions_ = std::move(attributeRegions);
  }
  int getDisplayPrecision() const { return displayPrecision_; }
  void setDisplayPrecision(int precision) { displayPrecision_ = precision; }

 private:
  // Null leaves the report table with an empty tree.
  std::shared_ptr<tavri::ms::IStorage> storage_;
  tavri::ms::Quantity intervalWidth_;
  std::shared_ptr<tavri::ms::SamplePositions> samplePositions_;
  // RegionReportTable pairs these with a bold font in its tree and skips null entries.
  RegionList regions_;
  std::shared_ptr<tavri::ms::Normalization> normalization_;
  std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup_;
  std::vector<std::uint64_t> spectrumSpots_;
  // getMzImageIntervals returns a reference to this list, which ends with the context, so a table
  // must copy it to keep it. Positions in it serve as the image indexes of the m/z dialog.
  std::vector<tavri::ms::MzRange::Range> mzImageIntervals_;
  // Checked in the tree and given rows by RegionReportTable::setContext when there is a storage.
  RegionList preselectedRegions_;
  // When set, their columns are added along with the context, without the dialog.
  std::shared_ptr<tavri::ms::Labels> labels_;
  std::shared_ptr<tavri::ms::MzRange> mzRange_;
  std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> attributeRegions_;
  int displayPrecision_ = 3;
  // A plain pointer that is not owned: the context never deletes it, so the sync must outlive its
  // use.
  ViewAttributeSync* viewAttributeSync_;
};
