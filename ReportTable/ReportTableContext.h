#pragma once

#include <boost/numeric/interval.hpp>  // for the interval list member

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
class Normalization;
class SamplePositions;
class SpectraGroup;
}  // namespace tavri::ms

class ViewAttributeSync;

/// What the report tables show of the open project: its storage and mass axis and what the
/// views show of it. A plain record; the tables that read it arrive with the report tables.
class ReportTableContext {
public:
  ReportTableContext(std::shared_ptr<tavri::ms::IStorage> storage, const tavri::ms::Quantity& intervalWidth,
                     std::shared_ptr<tavri::ms::SamplePositions> samplePositions, ViewAttributeSync& viewAttributeSync);

  void setRegions(std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> regions) { regions_ = std::move(regions); }
  void setNormalization(std::shared_ptr<tavri::ms::Normalization> normalization) {
    normalization_ = std::move(normalization);
  }
  void setSpectraGroup(std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup) {
    spectraGroup_ = std::move(spectraGroup);
  }
  void setSpectrumSpots(std::vector<std::uint64_t> spots) { spectrumSpots_ = std::move(spots); }
  void setMzImageRanges(std::vector<tavri::ms::MzRange::Range> ranges) { mzImageRanges_ = std::move(ranges); }
  void setDisplayPrecision(int precision) { displayPrecision_ = precision; }
  void setMzRange(std::shared_ptr<tavri::ms::MzRange> mzRange) { mzRange_ = std::move(mzRange); }
  void setAttributeRegions(std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> attributeRegions) {
    attributeRegions_ = std::move(attributeRegions);
  }

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
  tavri::ms::Quantity intervalWidth_;
  std::shared_ptr<tavri::ms::SamplePositions> samplePositions_;
  ViewAttributeSync* viewAttributeSync_;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> regions_;
  std::shared_ptr<tavri::ms::Normalization> normalization_;
  std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup_;
  std::vector<std::uint64_t> spectrumSpots_;
  std::vector<tavri::ms::MzRange::Range> mzImageRanges_;
  int displayPrecision_ = 3;
  std::shared_ptr<tavri::ms::MzRange> mzRange_;
  std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> attributeRegions_;
};
