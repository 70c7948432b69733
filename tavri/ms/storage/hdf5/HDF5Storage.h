#pragma once

#include <boost/numeric/ublas/matrix.hpp>  // for the raster index member

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5DataSet.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"
#include "tavri/ms/storage/hdf5/ObjectStore.h"

namespace tavri::ms::storage::hdf5 {

/// The project storage over an HDF5 project file: one group per stored object, named by the
/// object's id, its kind, name, date and meta information as tags. Every object is loaded
/// into the object store when the storage opens; afterwards lookups need no file access.
class HDF5Storage : public IStorage {
public:
  /// Opens the project file for reading and writing. Every check runs while the file is open
  /// read-only, so a file that is refused is left byte for byte as it was, also one that a
  /// program killed while writing left marked as open. Throws what create throws, and
  /// IncompleteImportException for a project whose import did not finish (importer::kImportFinishedKey).
  static std::shared_ptr<HDF5Storage> open(const std::string& fileName);
  /// Opens the storage rooted at the path of the file: checks the schema, indexes and loads
  /// every object, checks the layout, opens the spectra, purges snapshots and builds the region
  /// graph; a registration's coordinates and spot sizes are read when first asked. Nothing is
  /// written before every check has passed, and nothing at all when there is nothing to purge or
  /// the file is read-only. Throws
  /// NotTavriFormatException without "/Version", WrongSchemaVersionException for another
  /// version than 32, and Hdf5Exception naming the object for a damaged or incomplete project.
  static std::shared_ptr<HDF5Storage> create(const std::shared_ptr<HDF5File>& file, const Hdf5Path& root);

  /// Removes a snapshot's group, closes the spectra and flushes.
  ~HDF5Storage() override;

protected:
  void doFlush() override;
  std::string doGetFileName() override;
  bool doIsFileAtItsPath() override;
  void doSaveCopy(const std::string& fileName) override;
  std::shared_ptr<Region> doGetRootRegion() override;
  std::vector<std::shared_ptr<Region>> doGetValueRegions(const AttributeValueRegion& value) override;
  std::vector<std::shared_ptr<Region>> doGetRegions() override;
  std::vector<std::shared_ptr<AttributeValueRegion>> doGetAttributeValueRegions(
      const StorageObject& attribute) override;
  std::vector<std::shared_ptr<Region>> doGetChildRegions(const StorageObject& region) override;
  std::shared_ptr<StorageObject> doGetObject(const std::string& id) override;
  bool doContainsObject(const StorageObject& object) override;
  void doVisitObjects(StorageVisitor& visitor) override;
  const MetaInformation& doGetGlobalMetaInformation() override;
  void doSetGlobalMetaInformation(const MetaInformation& metaInformation) override;
  std::shared_ptr<IStorage> doCreateSnapshot(SnapshotContents contents) override;
  MetaInformation doGetMetaInformation(const StorageObject& object) override;
  void doRemoveMetaValue(const StorageObject& object, const std::string& key) override;
  void doSetMetaInformation(const StorageObject& object, const MetaInformation& metaInformation) override;
  void doSetMetaValue(const StorageObject& object, const std::string& key, const std::string& value) override;
  std::vector<std::shared_ptr<MzRange>> doGetMzRanges() override;
  std::shared_ptr<MzRange> doAddMzRange(const MzRange::Range& intervals, const std::string& name) override;
  std::shared_ptr<PeakList> doAddPeakList(const SamplePositions& samplePositions,
                                          const std::vector<std::uint64_t>& indices, const std::string& name) override;
  std::shared_ptr<ThresholdMzRange> doAddThresholdMzRange(const SamplePositions& samplePositions,
                                                          const std::vector<double>& values, const std::string& name,
                                                          double threshold) override;
  std::shared_ptr<HypothesisTestMzRange> doAddHypothesisTestMzRange(const SamplePositions& samplePositions,
                                                                    const std::vector<double>& pValues,
                                                                    const std::string& name, double threshold) override;
  std::shared_ptr<CorrelationMzRange> doAddCorrelationMzRange(
      const SamplePositions& samplePositions, const std::vector<double>& values, const std::vector<double>& pValues,
      const std::string& name, double threshold, double pValueThreshold, std::int32_t thresholdMode) override;
  std::vector<std::uint64_t> doGetLabelValues(const Labels& labels) override;
  std::vector<std::shared_ptr<Labels>> doGetLabels() override;
  std::shared_ptr<InteractiveLabels> doAddInteractiveLabels(const std::string& name,
                                                            const math::clustering::MergeList& mergeList,
                                                            const std::vector<std::uint64_t>& spots) override;
  std::shared_ptr<Labels> doAddMergedLabels(const std::string& name, const std::vector<std::uint64_t>& labels,
                                            const std::vector<std::uint64_t>& spots,
                                            const math::clustering::MergeList& mergeList) override;
  std::shared_ptr<Labels> doAddLabels(const std::string& name, const std::vector<std::uint64_t>& labels,
                                      const std::vector<std::uint64_t>& spots) override;
  std::vector<std::shared_ptr<LdaModel>> doGetLdaModels() override;
  std::shared_ptr<LdaModel> doAddLdaModel(const std::string& name, const std::vector<double>& coefficients,
                                          const StorageMatrix& groupMeans, const StorageMatrix& scores,
                                          const std::vector<double>& scalingOffset,
                                          const std::vector<double>& scalingQuotient, const MzRange::Range& intervals,
                                          std::int32_t intervalProcessingMode,
                                          const std::shared_ptr<Normalization>& normalization,
                                          const std::shared_ptr<ComponentAnalysis>& componentAnalysis) override;
  std::vector<std::shared_ptr<SvmModel>> doGetSvmModels() override;
  std::shared_ptr<SvmModel> doAddSvmModel(const std::string& name, const std::vector<std::uint64_t>& groups,
                                          const StorageMatrix& loadings, const StorageMatrix& scores,
                                          const std::vector<double>& scalingOffset,
                                          const std::vector<double>& scalingQuotient, const MzRange::Range& intervals,
                                          std::int32_t intervalProcessingMode,
                                          const std::shared_ptr<Normalization>& normalization) override;
  std::vector<std::shared_ptr<BinarySvmModel>> doGetBinarySvmModels(const SvmModel& model) override;
  std::shared_ptr<BinarySvmModel> doAddBinarySvmModel(const SvmModel& model, const std::string& name,
                                                      const std::vector<double>& alphas,
                                                      const StorageMatrix& baseVectors, double beta, double gamma,
                                                      std::uint64_t group) override;
  std::vector<std::shared_ptr<StructuralSvmModel>> doGetStructuralSvmModels() override;
  std::shared_ptr<StructuralSvmModel> doAddStructuralSvmModel(const std::string& name,
                                                              const std::vector<double>& weights,
                                                              const std::vector<double>& parameter,
                                                              const MzRange::Range& intervals) override;
  std::vector<std::shared_ptr<Bookmark>> doGetBookmarks() override;
  std::shared_ptr<Bookmark> doAddBookmark(const std::string& name, const MetaInformation& info,
                                          const ImageRecord& image) override;
  std::shared_ptr<SpectraGroup> doGetSpectraGroups() override;
  std::vector<std::shared_ptr<ComponentAnalysis>> doGetComponentAnalyses() override;
  std::shared_ptr<PCA> doAddPca(const SamplePositions& samplePositions, const std::string& name,
                                const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                const MzRange::Range& intervals, const std::vector<double>& latent,
                                const std::vector<double>& means, const std::vector<double>& scalingOffset,
                                const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
                                const std::shared_ptr<Normalization>& normalization,
                                std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) override;
  std::shared_ptr<PLSA> doAddPlsa(const SamplePositions& samplePositions, const std::string& name,
                                  const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                  const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
                                  const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
                                  const std::shared_ptr<Normalization>& normalization,
                                  std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) override;
  std::shared_ptr<NMF> doAddNmf(const SamplePositions& samplePositions, const std::string& name,
                                const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
                                const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
                                const std::shared_ptr<Normalization>& normalization,
                                std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) override;
  std::shared_ptr<LDAComponentAnalysis> doAddLdaComponentAnalysis(
      const SamplePositions& samplePositions, const std::string& name, const StorageMatrix& baseVectors,
      const StorageMatrix& coefficients, const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
      const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
      const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
      std::int32_t smoothingStrength) override;
  std::shared_ptr<SVMComponentAnalysis> doAddSvmComponentAnalysis(
      const SamplePositions& samplePositions, const std::string& name, const StorageMatrix& baseVectors,
      const StorageMatrix& coefficients, const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
      const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
      const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
      std::int32_t smoothingStrength) override;
  SpotList doGetSpotList(const StorageObject& object) override;
  std::shared_ptr<AttributeValueRegion> doAddAttributeValueRegion(const AttributeRegion& attribute,
                                                                  const std::string& name) override;
  void doAddValueRegion(const AttributeValueRegion& value, const Region& region) override;
  std::shared_ptr<Region> doAddRegion(const Region& parent, const std::string& name,
                                      const std::vector<std::uint64_t>& spots, const PolygonSet& polygons) override;
  void doMoveRegion(const Region& newParent, const Region& region) override;
  PolygonSet doGetPolygons(const StorageObject& object) override;
  void doSetPolygons(const StorageObject& object, const PolygonSet& polygons) override;
  std::shared_ptr<MeanSpectrum> doGetMeanSpectrum(const AbstractRegion& region,
                                                  const std::shared_ptr<Normalization>& normalization) override;
  std::shared_ptr<MeanSpectrum> doAddMeanSpectrum(const AbstractRegion& region,
                                                  const std::shared_ptr<Normalization>& normalization,
                                                  const std::vector<double>& intensities,
                                                  const std::vector<double>& variances,
                                                  const std::vector<double>& skyline, const std::string& name) override;
  std::vector<std::shared_ptr<AttributeRegion>> doGetAttributeRegions() override;
  std::shared_ptr<AttributeRegion> doAddAttributeRegion(const std::string& name, std::int32_t valueType) override;
  std::int32_t doGetValueType(const AttributeRegion& attribute) override;
  void doSetValueType(const AttributeRegion& attribute, std::int32_t valueType) override;
  void doRemoveValueRegion(const AttributeValueRegion& value, const Region& region) override;
  std::vector<std::shared_ptr<OpticalImage>> doGetOpticalImages() override;
  std::shared_ptr<OpticalImage> doAddOpticalImage(const std::string& name, const ImageRecord& image,
                                                  const TransformMatrix& transform, const TransformMatrix& world2Px,
                                                  const std::vector<std::uint64_t>& spots) override;
  void doAddReference(const StorageObject& object, const StorageObject& referenced) override;
  std::vector<std::shared_ptr<StorageObject>> doGetReferences(const StorageObject& object) override;
  void doAddImages(const StorageObject& object, const ImageRecord& image) override;
  std::vector<ImageRecord> doGetImages(const StorageObject& object) override;
  MetaInformation doGetInfo(const StorageObject& object) override;
  void doSetInfo(const StorageObject& object, const MetaInformation& info) override;
  std::string doGetName(const StorageObject& object) override;
  void doRenameObject(const StorageObject& object, const std::string& name) override;
  void doRemoveObject(const StorageObject& object) override;
  std::shared_ptr<StorageObject> doGetParentRegion(const StorageObject& object) override;
  std::vector<double> doGetIntensities(const MeanSpectrum& meanSpectrum) override;
  std::vector<double> doGetVariances(const MeanSpectrum& meanSpectrum) override;
  std::vector<double> doGetSkyline(const MeanSpectrum& meanSpectrum) override;
  std::string doGetNormalizationId(const MeanSpectrum& meanSpectrum) override;
  std::shared_ptr<SamplePositions> doGetGlobalMassAxis(const SpectraGroup& spectraGroup) override;
  std::shared_ptr<SamplePositions> doGetSamplePositions(const ComponentAnalysis& componentAnalysis) override;
  std::shared_ptr<SamplePositions> doGetSamplePositions(const PeakList& peakList) override;
  std::shared_ptr<SamplePositions> doGetGlobalMassAxis(const MeanSpectrum& meanSpectrum) override;
  std::vector<double> doGetPositions(const SamplePositions& samplePositions) override;
  math::clustering::MergeList doGetMergeList(const Labels& labels) override;
  StorageMatrix doGetCoefficients(const ComponentAnalysis& componentAnalysis) override;
  std::vector<double> doGetLdaCoefficients(const LdaModel& model) override;
  StorageMatrix doGetGroupMeans(const LdaModel& model) override;
  StorageMatrix doGetScores(const SvmModel& model) override;
  StorageMatrix doGetScores(const LdaModel& model) override;
  std::vector<double> doGetScalingOffset(const ComponentAnalysis& componentAnalysis) override;
  std::vector<double> doGetScalingOffset(const SvmModel& model) override;
  std::vector<double> doGetScalingOffset(const LdaModel& model) override;
  std::vector<double> doGetScalingQuotient(const ComponentAnalysis& componentAnalysis) override;
  std::vector<double> doGetScalingQuotient(const SvmModel& model) override;
  std::vector<double> doGetScalingQuotient(const LdaModel& model) override;
  MzRange::Range doGetRanges(const ComponentAnalysis& componentAnalysis) override;
  MzRange::Range doGetRange(const StructuralSvmModel& model) override;
  MzRange::Range doGetRanges(const SvmModel& model) override;
  MzRange::Range doGetRanges(const LdaModel& model) override;
  std::shared_ptr<StorageObject> doGetFirstChild(const StorageObject& object) override;
  std::uint64_t doGetGroup(const BinarySvmModel& model) override;
  std::vector<std::uint64_t> doGetGroups(const SvmModel& model) override;
  StorageMatrix doGetLoadings(const SvmModel& model) override;
  std::vector<double> doGetAlphas(const BinarySvmModel& model) override;
  StorageMatrix doGetBaseVectors(const ComponentAnalysis& componentAnalysis) override;
  StorageMatrix doGetSvmBaseVectors(const BinarySvmModel& model) override;
  double doGetBeta(const BinarySvmModel& model) override;
  double doGetGamma(const BinarySvmModel& model) override;
  std::shared_ptr<Normalization> doGetNormalization(const ComponentAnalysis& componentAnalysis) override;
  std::shared_ptr<Normalization> doGetNormalization(const LdaModel& model) override;
  std::shared_ptr<Normalization> doGetNormalization(const SvmModel& model) override;
  std::int32_t doGetIntervalProcessingMode(const ComponentAnalysis& componentAnalysis) override;
  std::int32_t doGetIntervalProcessingMode(const LdaModel& model) override;
  std::int32_t doGetIntervalProcessingMode(const SvmModel& model) override;
  std::vector<double> doGetWeights(const StructuralSvmModel& model) override;
  std::vector<double> doGetParameter(const StructuralSvmModel& model) override;
  std::vector<std::uint64_t> doGetIndices(const PeakList& peakList) override;
  MzRange::Range doGetRanges(const MzRange& mzRange) override;
  std::vector<double> doGetLatent(const ComponentAnalysis& componentAnalysis) override;
  std::vector<double> doGetMeans(const ComponentAnalysis& componentAnalysis) override;
  std::int32_t doGetSmoothingStrength(const ComponentAnalysis& componentAnalysis) override;
  ImageRecord doGetImage(const OpticalImage& image) override;
  TransformMatrix doGetWorld2Px(const OpticalImage& image) override;
  TransformMatrix doGetTransform(const OpticalImage& image) override;
  void doSetTransform(const OpticalImage& image, const TransformMatrix& transform) override;
  std::shared_ptr<SamplePositions> doAddSamplePositions(const std::string& name,
                                                        const std::vector<double>& positions) override;
  double doGetThreshold(const ThresholdMzRange& range) override;
  void doSetThreshold(const ThresholdMzRange& range, double threshold) override;
  std::vector<double> doGetValues(const ThresholdMzRange& range) override;
  std::vector<double> doGetPValues(const CorrelationMzRange& range) override;
  double doGetPValueThreshold(const CorrelationMzRange& range) override;
  void doSetPValueThreshold(const CorrelationMzRange& range, double pValueThreshold) override;
  std::int32_t doGetThresholdMode(const ThresholdMzRange& range) override;
  void doSetThresholdMode(const ThresholdMzRange& range, std::int32_t mode) override;
  bool doGetJoinConsecutiveBins(const ThresholdMzRange& range) override;
  void doSetJoinConsecutiveBins(const ThresholdMzRange& range, bool join) override;
  math::HomogeneousPoint doGetSpotCoordinates(const Registration& registration, std::uint64_t spot) override;
  std::vector<double> doGetSpotSize(const Registration& registration, std::uint64_t spot) override;
  std::int32_t doGetMeasurementRasterIndex(const Registration& registration, std::uint64_t spot) override;
  TransformMatrix doGetPixelToWorld(const Registration& registration, std::int32_t raster) override;
  std::vector<std::shared_ptr<Registration>> doGetRegistrations() override;
  std::shared_ptr<Registration> doGetRegistration() override;
  std::shared_ptr<Registration> doAddRegistration(const std::vector<RegistrationSection>& sections,
                                                  const std::string& name) override;
  /// Whole spectra of fewer spots than bins straight from the file (HDF5File::readRowsBeside).
  bool doGetIntensityBlockBesideLock(ColumnMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                                     std::uint64_t firstSpot, std::uint64_t lastSpot) override;
  void doGetIntensityBlock(ColumnMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                           std::uint64_t firstSpot, std::uint64_t lastSpot) override;
  void doGetIntensityBlock(RowMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                           std::uint64_t firstSpot, std::uint64_t lastSpot) override;
  void doSetIntensityBlock(const RowMajorIntensityBlock& block, std::uint64_t firstBin,
                           std::uint64_t firstSpot) override;
  std::vector<double> doGetValues(const Normalization& normalization) override;
  double doGetTargetValue(const Normalization& normalization) override;
  std::vector<std::shared_ptr<Normalization>> doGetNormalizations() override;
  std::shared_ptr<Normalization> doAddNormalization(const std::string& name, const std::vector<double>& values,
                                                    double targetValue) override;

private:
  friend class HDF5StorageTestAccess;

  /// Makes the object of the group from its "type" tag.
  using ObjectFactory = std::function<std::shared_ptr<StorageObject>(HDF5Storage& storage, const std::string& id,
                                                                     const Hdf5Path& path)>;
  struct ObjectKind {
    const char* typeName;
    ObjectFactory create;
  };
  /// The kinds the loader knows, in the order their type names are tried.
  static const std::vector<ObjectKind>& getObjectKinds();

  HDF5Storage(const std::shared_ptr<HDF5File>& file, const Hdf5Path& root);
  /// The groups of a snapshot's copy of "Regions" as a walk would meet them, parents first, from
  /// the project's index; a region's outline is left to be looked up.
  using CopiedGroups = std::vector<HDF5File::GroupVisit>;
  /// create, with the tags of the groups known beforehand (the project's, for a snapshot's copies)
  /// and, when given, the copied regions' groups in place of a walk below them.
  static std::shared_ptr<HDF5Storage> create(const std::shared_ptr<HDF5File>& file, const Hdf5Path& root,
                                             const HDF5File::KnownTags& knownTags, CopiedGroups* regions);

  void initializeCaches(const HDF5File::KnownTags& knownTags, CopiedGroups* regions);
  void purgeSnapshots();
  void buildObjectIndex(const HDF5File::KnownTags& knownTags, CopiedGroups* regions);
  // Opening's checks (HDF5StorageLayout.cpp): sizes are compared before anything is read whole.
  struct SpectraExtent {
    std::uint64_t bins;
    std::uint64_t spots;
  };
  /// The spectra group, "nSpots", "spectra", "images" and the mass axis agree; the mass axis is
  /// a SamplePositions object, finite and ascending. The spots are those "nSpots" counts.
  SpectraExtent checkSpectraLayout();
  /// The registration's coordinates and spot sizes cover the spots; its transforms are 4 x 4
  /// and finite.
  void checkRegistrationLayout(const Registration& registration, std::uint64_t spots);
  /// Reads "/MeasurementRasterIndices" once it covers the spots and every registration; no
  /// index lies below -1 (a spot in no raster).
  void readMeasurementRasterIndices(std::uint64_t spots);
  /// Every value of the spot list, just read from the path, is a spot of the project.
  void checkSpotsOfList(const Hdf5Path& path, const std::vector<std::uint64_t>& spots) const;
  /// Refuses, before it is read, a dataset of one value per spot that holds more than the
  /// project's spots ("<path> has 7 values, the project has 6").
  void checkSpotValues(const Hdf5Path& path);
  /// The same for a dataset of one value per bin, which must hold exactly the project's bins.
  void checkBinValues(const Hdf5Path& path);
  /// The initial registration is there, and every registration's layout fits the spots.
  void checkRegistrations(std::uint64_t spots);
  /// Reads the coordinates (as homogeneous points) and spot sizes of the registration of the
  /// index when first asked: the first ion image needs neither. An index of no registration
  /// leaves both unknown.
  void loadRegistration(std::uint64_t index);
  void openSpectra();
  std::shared_ptr<StorageObject> loadObject(const Hdf5Path& path);
  /// The object of the kind the type names.
  std::shared_ptr<StorageObject> makeObject(const Hdf5Path& path, const std::string& type);
  /// The paths of the members of the parent whose "type" tag is the type name, in name order.
  std::vector<Hdf5Path> getChildPathsOfType(const Hdf5Path& parent, const std::string& typeName);
  /// A new object group with its identity tags and the default meta values; registered and
  /// loaded when asked. A failed write leaves no group behind.
  Hdf5Path createObjectGroup(const Hdf5Path& parent, const std::string& name, const std::string& typeName,
                             bool registerObject);
  /// Runs the writes of a new object's members into its group. When one throws, the group
  /// leaves the file and the object store (with everything below it) before the error goes
  /// on: a project holds an object whole or not at all.
  void writeObjectMembers(const Hdf5Path& path, const std::function<void()>& write);
  void abandonObjectGroup(const Hdf5Path& path);
  /// Enters the group into the object store and loads its object.
  void registerObject(const Hdf5Path& path);
  template <typename Kind>
  std::vector<std::shared_ptr<Kind>> getObjectsOfType(const Hdf5Path& parent, const std::string& typeName);
  const Hdf5Path& getPath(const StorageObject& object) const;
  // Names (HDF5StorageNames.cpp). The project's storage keeps each object's name in its entry,
  // filled by every reading of the object's tags; a snapshot reads names from the file.
  /// The name as the group's "name" tag holds it.
  const std::string& getCachedName(ObjectStore::Entry& entry);
  /// The kind as the group's "type" tag holds it; the project's storage only.
  const std::string& getCachedType(ObjectStore::Entry& entry);
  /// After a write of the object's "type" tag through its meta values.
  void typeWritten(const std::string& id);
  /// The project's kept tags of the groups a new snapshot copied, by the paths of the copies:
  /// only the groups of the collections named, each where the project's own entry lies.
  HDF5File::KnownTags getCopiedTags(const Hdf5Path& snapshot, const std::vector<std::string>& collections);
  /// Forgets the kept tags of every group whose tags were written since the last look.
  void forgetWrittenTags();
  /// The groups of the snapshot's fresh copy of "Regions" from the project's index, or none when
  /// the index may differ from what the file holds there (the walk then reads the copy).
  std::optional<CopiedGroups> getCopiedRegions(const Hdf5Path& snapshot);
  /// Whether every structure write since the last look left "Regions" as the index has it: the
  /// groups made there are the index's own, each linked once, and nothing the index holds is gone.
  bool regionsMatchIndex();
  /// After the object's tag has been written, with the file's lock held since the last look:
  /// the kept tags take the value (an empty one removes the tag) instead of being read again.
  void keepWrittenTag(const std::string& id, const std::string& key, const std::string& value);
  /// Forgets the kept names and types when a snapshot wrote one since the last look.
  void forgetTagsWrittenBySnapshots();
  /// Takes the name from tags just read from the object's group.
  void rememberName(ObjectStore::Entry& entry, const MetaInformation::Values& tags);
  /// After a write of the object's "name" tag, also a failed one: the name written, or none
  /// when it must be read again.
  void nameWritten(const std::string& id, const std::string* name);
  void writeMetaInformation(const Hdf5Path& path, const MetaInformation& metaInformation);
  /// The number of bins and spots of the spectra as opening checked them.
  std::pair<std::uint64_t, std::uint64_t> getSpectraExtent() const;
  /// The number of spots the project's root tag "nSpots" gives.
  std::int64_t readSpotCount();
  /// The collection group under the root, created when the project has none yet.
  Hdf5Path getCollectionForWriting(const char* name);

  // Stored results (HDF5StorageMzRanges.cpp, HDF5StorageLabels.cpp, HDF5StorageAnalyses.cpp,
  // HDF5StorageMeanSpectra.cpp, HDF5StorageImages.cpp, HDF5StorageRegistrations.cpp,
  // HDF5StorageSnapshots.cpp).
  /// The objects among the members of the parent whose "type" tag is one of the names, grouped
  /// in the order of the names, each group in listing order; the members are read once.
  std::vector<std::shared_ptr<StorageObject>> getObjectsOfTypes(const Hdf5Path& parent,
                                                                const std::vector<std::string>& typeNames);
  /// Loads the object of the group again, in place of the cached one (after its type changed).
  void reloadObject(const Hdf5Path& path);
  /// The object named by the group's "SamplePositionsId".
  std::shared_ptr<SamplePositions> readSamplePositions(const Hdf5Path& path);
  /// The object named by the group's "NormalizationId"; empty without one or when it is gone.
  std::shared_ptr<Normalization> readNormalization(const Hdf5Path& path);
  /// The number of m/z values of the sample positions.
  std::uint64_t countPositions(const SamplePositions& samplePositions);
  /// The group of a new component analysis of any kind; latent values and means only for PCA.
  Hdf5Path addComponentAnalysis(const std::string& typeName, const SamplePositions& samplePositions,
                                const std::string& name, const StorageMatrix& baseVectors,
                                const StorageMatrix& coefficients, const MzRange::Range& intervals,
                                const std::vector<double>* latent, const std::vector<double>* means,
                                const std::vector<double>& scalingOffset, const std::vector<double>& scalingQuotient,
                                const std::vector<std::uint64_t>& spots,
                                const std::shared_ptr<Normalization>& normalization,
                                std::int32_t intervalProcessingMode, std::int32_t smoothingStrength);

  std::shared_ptr<HDF5File> file_;
  Hdf5Path root_;
  std::map<std::uint64_t, HDF5File::DoubleMatrix> coordinates_;
  std::map<std::uint64_t, HDF5File::DoubleMatrix> spotSizes_;
  /// The registration indices whose coordinates and spot sizes have been looked for.
  std::set<std::uint64_t> registrationsLoaded_;
  HDF5File::IntMatrix measurementRasterIndices_;
  /// Copied from the root object when first asked.
  std::optional<MetaInformation> globalMetaInformation_;
  /// While the storage opens: the tags the walk read at the root, for the root object.
  std::optional<MetaInformation::Values> rootTags_;
  ObjectStore objects_;
  Hdf5DataSet spectraDataset_;
  Hdf5DataSet imagesDataset_;
  /// The bins and spots as opening checked them: every read of the spectra stays inside them,
  /// whatever a damaged dataset's extent claims.
  SpectraExtent extent_{0, 0};
  /// While the storage opens: the typed members of every group walked, as (id, type) in name
  /// order, so that building the region graph reads no group twice.
  std::unordered_map<Hdf5Path, std::vector<std::pair<std::string, std::string>>, Hdf5Path::Hash> openingMembers_;
  /// While the walk loads the object of a group: the tags it has just read there, so that the
  /// object's own constructor does not read them again.
  std::optional<std::pair<Hdf5Path, MetaInformation::Values>> loadingTags_;
  /// The id of every region of the index, by its hashed form: the name of a value's link to the
  /// region. Made when a value's links are first listed (an opening of a project without values
  /// and a snapshot of its regions list none), kept up by the regions added from then on.
  std::optional<std::unordered_map<std::string, std::string>> regionIdsByHash_;
  /// The project's log of the tag writes made through the file by any storage, so that the tags
  /// it keeps are the file's (ObjectStore::Entry::tags); none for a snapshot, which keeps none.
  std::shared_ptr<HDF5File::TagWrites> tagWrites_;
  /// The project's log of the structure writes made through the file, and whether its index of
  /// "Regions" is known to be what the file holds there; none for a snapshot, and none once the
  /// index is known to differ (nothing is noted that no one would read).
  std::shared_ptr<HDF5File::StructureWrites> structureWrites_;
  bool regionsIndexed_ = true;
  /// Counts the name writes of the project's snapshots, which share groups with the project
  /// through hard links; shared by the project and its snapshots.
  std::shared_ptr<std::atomic<std::uint64_t>> snapshotNameWrites_ = std::make_shared<std::atomic<std::uint64_t>>(0);
  /// The count when the project's names were last known to be current.
  std::uint64_t snapshotNameWritesSeen_ = 0;
};

}  // namespace tavri::ms::storage::hdf5
