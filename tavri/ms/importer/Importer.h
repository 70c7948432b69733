#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importer/Attributes.h"
#include "tavri/ms/importer/Builder.h"
#include "tavri/ms/importer/Source.h"
#include "tavri/ms/importer/SourceId.h"
#include "tavri/ms/importer/SourceOpticalImage.h"
#include "tavri/ms/importer/SpotId.h"

namespace tavri::ms {
class IStorage;
class Normalization;
class Region;
}  // namespace tavri::ms

namespace tavri::ms::importer {

class ImportStatistics;
class PostProcessStepList;

/// The sources of one import with the settings of the whole import; run streams every spectrum
/// of every source into a project builder and fills the new project with the region tree,
/// attributes, peak statistics, mean spectra, normalisations, optical images and meta
/// information. Not copyable; movable.
class Importer {
public:
  Importer();
  ~Importer();
  Importer(Importer&&) noexcept;
  Importer& operator=(Importer&&) noexcept;
  Importer(const Importer&) = delete;
  Importer& operator=(const Importer&) = delete;

  /// Appends the source and takes ownership.
  SourceId addSource(std::unique_ptr<Source> source);
  /// Destroys the source when held; drops its transform in any case.
  void removeSource(SourceId id);
  /// Hands the source and drops its transform; an empty pointer when no source has the handle.
  std::unique_ptr<Source> takeSource(SourceId id);
  void clearSources();
  /// The handles of all sources, ordered by handle value (not by the order added).
  std::set<SourceId> getSources() const;
  /// std::runtime_error "Unable to find source with id = <handle value>." for a handle of no
  /// source held, an empty one included; so for getSourceSpots.
  Source& getSource(SourceId id) const;
  /// Every spot of the source, the children's in place of ignored regions.
  std::set<SpotId> getSourceSpots(SourceId id) const;
  /// The attribute sets of the sources, in source order.
  std::vector<std::shared_ptr<Attributes>> getSourceAttributes() const;

  /// The source's transform into the project's world frame; identity unless set.
  const TransformMatrix& getSourceTransform(SourceId id) const;
  void setSourceTransform(SourceId id, const TransformMatrix& transform);

  /// An image stored first as the project's overview (its transform is taken as identity).
  void setOverviewImage(const SourceOpticalImage& image) { overviewImage_ = image; }
  /// Written into the new project's own meta information.
  void setGlobalMetaInformation(const MetaInformation& metaInformation) { globalMetaInformation_ = metaInformation; }
  const MetaInformation& getGlobalMetaInformation() const { return globalMetaInformation_; }
  /// Written onto the root region and onto every object created in the new project.
  void setDefaultMetaInformation(const MetaInformation& metaInformation) { defaultMetaInformation_ = metaInformation; }
  /// Flags of the normalisations computed after the import: 1 total ion count, 2 root mean
  /// square, 4 median, 16 maximum; 0 none.
  void setNormalizations(int normalizations) { normalizations_ = normalizations; }

  /// True when every spectrum of every source has exactly the same m/z values (also without
  /// sources); a source's first non-empty spectrum stands for all of its spectra.
  bool hasIdenticalMassAxes() const;
  /// True when every source's mass axis definition has the type of the first source's.
  bool hasSameMassAxisType() const;

  /// Imports every source into the builder's project and returns it; an empty pointer when a
  /// check failed (reported through the callback's error: no sources, non-uniform axes without
  /// rebinning, mixed spectra types, a spectrum the builder refuses), when the build or the
  /// later computations reported an error, or when cancelled. The builder is destroyed before
  /// run returns, whatever the outcome; exceptions of sources, builder and storage pass through.
  std::shared_ptr<IStorage> run(std::unique_ptr<Builder>& builder, Callback& callback);

private:
  using SpotMap = std::map<SpotId, std::uint64_t>;

  std::shared_ptr<IStorage> runImport(std::unique_ptr<Builder>& builder, Callback& callback);
  /// The regions of every source that will read their own spectra for their mean spectra
  /// (those without a sub-region to be made), each a group of the statistics, in source order.
  struct SourceGroups {
    std::vector<const Region*> regions;
    std::vector<std::size_t> groups;
  };
  std::vector<SourceGroups> predictMeanSpectrumGroups() const;
  /// False when the run must end: a spectrum refused by the builder, or cancelled.
  bool importSpectra(Builder& builder, Callback& callback, std::uint64_t totalSpots,
                     std::map<SourceId, SpotMap>& spotMaps, std::vector<std::string>& spotNames,
                     ImportStatistics& statistics, const std::vector<SourceGroups>& groups);
  /// True when it made a region (the region or, ignored, one below it).
  bool createRegion(const std::shared_ptr<Region>& region, const std::shared_ptr<ms::Region>& parent,
                    const SpotMap& spotMap, Callback& callback, const TransformMatrix& transform,
                    const PostProcessStepList& steps, const ImportStatistics& statistics,
                    const SourceGroups& groups) const;
  void addTotalIonCountImage(Source& source, const Normalization& normalization, IStorage& storage,
                             const SpotMap& spotMap) const;
  std::vector<std::uint64_t> getStoredIndices(SourceId id, const SpotMap& spotMap) const;

  std::vector<std::unique_ptr<Source>> sources_;
  SourceOpticalImage overviewImage_;
  MetaInformation globalMetaInformation_;
  MetaInformation defaultMetaInformation_;
  std::map<SourceId, TransformMatrix> sourceTransforms_;
  TransformMatrix defaultTransform_;
  int normalizations_ = 0;
};

}  // namespace tavri::ms::importer
