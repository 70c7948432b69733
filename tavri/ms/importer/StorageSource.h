#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/importer/Source.h"

namespace tavri::ms {
class Registration;
}

namespace tavri::ms::importer {

class StorageAttributes;

/// The import source of an existing project, read through its storage only: its spectra on
/// the project's mass axis, its region tree with attribute values, its optical images (the
/// overview first), its attributes and, at the end of an import, its m/z ranges. The storage
/// must stay open, and unchanged, while the source lives.
class StorageSource : public Source {
public:
  /// Named after the project file's stem. Reads the registration, attributes, optical images,
  /// regions and provenance at once; failures of the storage (a project without registration)
  /// propagate.
  explicit StorageSource(const std::shared_ptr<IStorage>& storage);
  ~StorageSource() override;

  const std::vector<std::shared_ptr<Region>>& getRegions() const override { return regions_; }
  std::vector<std::shared_ptr<Region>>& getRegions() override { return regions_; }
  const std::vector<SourceOpticalImage>& getOpticalImages() const override { return opticalImages_; }
  std::vector<SourceOpticalImage>& getOpticalImages() override { return opticalImages_; }
  void addOpticalImage(const SourceOpticalImage& image) override { opticalImages_.push_back(image); }

  /// The spots of the project's root region.
  std::uint64_t getNumberOfSpectra() const override;
  /// The stored spectrum on the project's mass axis, spot name "Spectrum", at the grid position
  /// of the spot's world coordinate in its raster, rounded half up. std::runtime_error for a
  /// spot in no raster or before its raster's origin.
  ImportedSpectrum getSpectrum(SpotId spot) const override;
  /// The project's mass axis, whatever the index: every spectrum lies on it.
  SourceMassAxis getSpectrumMassRange(std::uint64_t index) const override;
  /// 0 when the project's "SpectraType" is exactly "Peaks", else 1.
  int getSpectraType() const override;
  TransformMatrix getRasterTransform(RasterId raster) const override;
  /// The spot size of the first spot on the raster (of spot 0 when none is), truncated.
  std::pair<std::uint64_t, std::uint64_t> getRasterStep(RasterId raster) const override;
  std::string getFileName() const override;
  void accept(SourceVisitor& visitor) const override;
  std::shared_ptr<Attributes> getAttributes() const override;
  /// Copies every m/z range of the project into the new one as "<source name>: <range name>".
  void addCustomData(IStorage& storage, const std::map<SpotId, std::uint64_t>& spotToSpectrum) override;

private:
  void readOpticalImages();
  void writeMetaInformation();

  std::shared_ptr<IStorage> storage_;
  std::vector<std::shared_ptr<Region>> regions_;
  std::vector<SourceOpticalImage> opticalImages_;
  std::shared_ptr<Registration> registration_;
  std::shared_ptr<StorageAttributes> attributes_;
};

}  // namespace tavri::ms::importer
