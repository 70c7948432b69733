/*
 * Serves spectra from a map keyed by spot id to code that reads through the Source interface. The
 * with... methods set up regions, raster transforms, attributes and metadata beforehand and return
 * the source itself, so calls can be chained. Reads of spectra, mass ranges and raster transforms
 * bump public counters, and addCustomData keeps the spot map it was handed, so a test can check
 * afterwards what the code under test asked for.
 */
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/importer/Source.h"

namespace tavri::ms::importer::test {

/// A source over spectra held in memory; counts the reads so tests can see what was touched.
/// Every raster maps grid (x, y) to world (x × step, y × step) unless given another transform.
class MemorySource : public Source {
public:
  explicit MemorySource(std::map<SpotId, ImportedSpectrum> spectra, bool common = true, std::string name = "memory")
      : Source(std::move(name)), spectra_(std::move(spectra)), common_(common) {}

  const std::vector<std::shared_ptr<Region>>& getRegions() const override { return regions_; }
  std::vector<std::shared_ptr<Region>>& getRegions() override { return regions_; }
  const std::vector<SourceOpticalImage>& getOpticalImages() const override { return images_; }
  std::vector<SourceOpticalImage>& getOpticalImages() override { return images_; }
  void addOpticalImage(const SourceOpticalImage& image) override { images_.push_back(image); }
  std::uint64_t getNumberOfSpectra() const override { return spectra_.size(); }
  ImportedSpectrum getSpectrum(SpotId spot) const override {
    // Counted before the lookup, so a read of an unknown spot counts too, although at() then
    // throws std::out_of_range.
    ++spectrumReads;
    return spectra_.at(spot);
  }
  // The index counts spectra in ascending spot id, not the ids themselves: with spots 4 and 9,
  // index 1 means spot 9. The first and last m/z are taken as the bounds without sorting. The
  // index must be below the number of spectra and the spectrum must hold at least one m/z value.
  SourceMassAxis getSpectrumMassRange(std::uint64_t index) const override {
    ++rangeReads;
    const auto& mz = std::next(spectra_.begin(), static_cast<std::ptrdiff_t>(index))->second.mzValues;
    return {mz.front(), mz.back(), mz.size()};
  }
  bool hasCommonMassAxis() const override { return common_; }
  int getSpectraType() const override { return spectraType_; }
  TransformMatrix getRasterTransform(RasterId raster) const override {
    ++rasterReads;
    const auto found = rasterTransforms_.find(raster);
    // A transform set for this raster wins; otherwise the step of 10 scales both axes, so grid (2,
    // 3) lies at world (20, 30).
    if (found != rasterTransforms_.end()) return found->second;
    TransformMatrix transform;
    transform(0, 0) = static_cast<double>(step_);
    transform(1, 1) = static_cast<double>(step_);
    return transform;
  }
  std::pair<std::uint64_t, std::uint64_t> getRasterStep(RasterId) const override { return {step_, step_}; }
  std::string getFileName() const override { return "memory"; }
  void accept(SourceVisitor&) const override {}
  // Falls back to the base class while no attributes are set, so a plain MemorySource still shows
  // the base behaviour.
  std::shared_ptr<Attributes> getAttributes() const override {
    return attributes_ ? attributes_ : Source::getAttributes();
  }
  void prepare() override { ++prepareCalls; }
  void addCustomData(IStorage&, const std::map<SpotId, std::uint64_t>& spotToSpectrum) override {
    customData = spotToSpectrum;
  }

  /// One region holding every spectrum.
  MemorySource& withRegionOfAll(const std::string& name = "all") {
    std::set<SpotId> spots;
    for (const auto& entry : spectra_) spots.insert(entry.first);
    auto region = std::make_shared<Region>(name, PolygonSet(), std::vector<std::shared_ptr<Region>>{});
    region->setSpots(spots);
    // Appends, so a second call gives a second region over the same spots.
    regions_.push_back(region);
    return *this;
  }
  MemorySource& withSpectraType(int type) {
    spectraType_ = type;
    return *this;
  }
  MemorySource& withRasterTransform(RasterId raster, const TransformMatrix& transform) {
    rasterTransforms_[raster] = transform;
    return *this;
  }
  MemorySource& withAttributes(std::shared_ptr<Attributes> attributes) {
    attributes_ = std::move(attributes);
    return *this;
  }
  MemorySource& withMetaValue(const std::string& key, const std::string& value) {
    metaInformation_.setValue(key, value);
    return *this;
  }

  // Mutable because the counted reads are const in the interface.
  mutable int spectrumReads = 0;
  mutable int rangeReads = 0;
  mutable int rasterReads = 0;
  int prepareCalls = 0;
  std::map<SpotId, std::uint64_t> customData;

private:
  std::map<SpotId, ImportedSpectrum> spectra_;
  bool common_;
  int spectraType_ = 1;
  std::uint64_t step_ = 10;
  std::map<RasterId, TransformMatrix> rasterTransforms_;
  std::vector<std::shared_ptr<Region>> regions_;
  std::vector<SourceOpticalImage> images_;
  std::shared_ptr<Attributes> attributes_;
};

}  // namespace tavri::ms::importer::test
