#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tavri/math/HomogeneousPoint.h"
#include "tavri/math/clustering/MergeList.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/StorageSignal.h"

namespace tavri::ms {

// Named only: a caller that uses one of these includes its header.
class PolygonSet;
struct RegistrationSection;
class TransformMatrix;

class AbstractRegion;
class AttributeRegion;
class AttributeValueRegion;
class BinarySvmModel;
class Bookmark;
class ComponentAnalysis;
class CorrelationMzRange;
class HypothesisTestMzRange;
class InteractiveLabels;
class LDAComponentAnalysis;
class Labels;
class LdaModel;
class MeanSpectrum;
class NMF;
class Normalization;
class OpticalImage;
class PCA;
class PLSA;
class PeakList;
class Region;
class Registration;
class SVMComponentAnalysis;
class SamplePositions;
class SpectraGroup;
class StorageObject;
class StorageVisitor;
class StructuralSvmModel;
class SvmModel;
class ThresholdMzRange;

namespace regiongraph {
class RegionGraph;
}

/// The project storage. Every public operation takes the storage's recursive mutex and calls
/// one protected virtual operation named like it with "do" in front; operations that change
/// the project then emit their signal, unless a bulk change is open. Signals are emitted on
/// the calling thread while the mutex is held, so slots may call the storage again.
///
/// Lock order: the storage's mutex, then a stored object's, then the file's (stored objects take
/// the storage's mutex before their own when they write through it).
class IStorage : public std::enable_shared_from_this<IStorage> {
public:
  /// Object id and type.
  using ObjectSignal = StorageSignal<const std::string&, const std::string&>;
  /// Object id and type, then the id and type of the object it is linked to.
  using LinkSignal = StorageSignal<const std::string&, const std::string&, const std::string&, const std::string&>;
  using GlobalSignal = StorageSignal<>;
  using CloseSignal = StorageSignal<IStorage&>;

  ObjectSignal objectAdded;
  ObjectSignal objectRemoved;
  ObjectSignal objectChanged;
  /// A region was linked to an attribute value: region id and type, then value id and type.
  LinkSignal objectLinked;
  LinkSignal objectUnlinked;
  GlobalSignal globalChange;
  /// Offered to observers of a closing project; the storage itself never emits it.
  CloseSignal aboutToClose;

  IStorage();
  virtual ~IStorage();
  IStorage(const IStorage&) = delete;
  IStorage& operator=(const IStorage&) = delete;

  void flush();
  std::string getFileName();
  /// True while the file name still leads to the project's open file; false once that file was
  /// removed, moved away or replaced while open: the project then lives only in this process.
  bool isFileAtItsPath();
  /// Writes everything, then copies the project as it is now into a new file at the name, also
  /// when its own file name leads nowhere anymore; this storage stays on its own file.
  void saveCopy(const std::string& fileName);
  std::shared_ptr<Region> getRootRegion();
  /// The regions linked to the value, one entry per stored link; a link to a region that no
  /// longer exists gives an empty entry.
  std::vector<std::shared_ptr<Region>> getValueRegions(const AttributeValueRegion& value);
  /// Every region below the root region, depth first.
  std::vector<std::shared_ptr<Region>> getRegions();
  std::vector<std::shared_ptr<AttributeValueRegion>> getAttributeValueRegions(const StorageObject& attribute);
  /// The direct sub-regions: from the region graph once it is built, else from the project.
  std::vector<std::shared_ptr<Region>> getChildRegions(const StorageObject& region);
  /// The object of that id, or an empty pointer.
  std::shared_ptr<StorageObject> getObject(const std::string& id);
  bool containsObject(const StorageObject& object);
  /// A copy of the project-level meta information.
  MetaInformation getGlobalMetaInformation();
  void setGlobalMetaInformation(const MetaInformation& metaInformation);
  MetaInformation getMetaInformation(const StorageObject& object);
  void removeMetaValue(const StorageObject& object, const std::string& key);
  void setMetaInformation(const StorageObject& object, const MetaInformation& metaInformation);
  void setMetaValue(const StorageObject& object, const std::string& key, const std::string& value);
  /// The project's first spectra group.
  std::shared_ptr<SpectraGroup> getSpectraGroups();
  SpotList getSpotList(const StorageObject& object);
  std::shared_ptr<AttributeValueRegion> addAttributeValueRegion(const AttributeRegion& attribute,
                                                                const ObjectName& name);
  /// Links the region to the value, in the project and in the region graph.
  void addValueRegion(const AttributeValueRegion& value, const Region& region);
  /// A new region under the parent with the spots as given and the outline.
  std::shared_ptr<Region> addRegion(const Region& parent, const ObjectName& name,
                                    const std::vector<std::uint64_t>& spots, const PolygonSet& polygons);
  /// The same with the outline made from the spots on the project's registration. Takes no lock
  /// of its own: each step locks.
  std::shared_ptr<Region> addRegion(const Region& parent, const ObjectName& name,
                                    const std::vector<std::uint64_t>& spots);
  /// The region, with its subtree, becomes the last sub-region of the new parent. Values of
  /// inheritable attributes that the new place decides are dropped below the region; values
  /// the region inherited at its old place become its own unless the new place decides them.
  /// Moving the root region, or a region into itself or its own subtree, is refused before
  /// anything changes; so is a move that the project file refuses.
  void moveRegion(const Region& newParent, const Region& region);
  PolygonSet getPolygons(const StorageObject& object);
  void setPolygons(const StorageObject& object, const PolygonSet& polygons);
  std::vector<std::shared_ptr<AttributeRegion>> getAttributeRegions();
  /// Throws DuplicatedAttributeException when another attribute has the name in any letter case.
  std::shared_ptr<AttributeRegion> addAttributeRegion(const ObjectName& name, std::int32_t valueType);
  std::int32_t getValueType(const AttributeRegion& attribute);
  void setValueType(const AttributeRegion& attribute, std::int32_t valueType);
  /// Unlinks the region from the value, in the region graph and in the project.
  void removeValueRegion(const AttributeValueRegion& value, const Region& region);
  ObjectName getName(const StorageObject& object);
  /// Nothing happens when the name is the current one; an attribute may not take the name of
  /// another attribute (DuplicatedAttributeException).
  void renameObject(const StorageObject& object, const ObjectName& name);
  /// Removes the object and what depends on it; each removed object emits objectRemoved.
  void removeObject(const StorageObject& object);
  /// The object whose group holds the object's group, or an empty pointer.
  std::shared_ptr<StorageObject> getParentRegion(const StorageObject& object);
  std::shared_ptr<SamplePositions> getGlobalMassAxis(const SpectraGroup& spectraGroup);
  std::vector<double> getPositions(const SamplePositions& samplePositions);
  math::HomogeneousPoint getSpotCoordinates(const Registration& registration, std::uint64_t spot);
  std::vector<double> getSpotSize(const Registration& registration, std::uint64_t spot);
  std::int32_t getMeasurementRasterIndex(const Registration& registration, std::uint64_t spot);
  TransformMatrix getPixelToWorld(const Registration& registration, std::int32_t raster);
  std::vector<std::shared_ptr<Registration>> getRegistrations();
  /// The initial registration.
  std::shared_ptr<Registration> getRegistration();
  /// The block of bins [firstBin, lastBin] × spots [firstSpot, lastSpot], resized to fit; a
  /// last index of the largest 64-bit value means to the end.
  void getIntensityBlock(ColumnMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                         std::uint64_t firstSpot, std::uint64_t lastSpot);
  void getIntensityBlock(RowMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                         std::uint64_t firstSpot, std::uint64_t lastSpot);

  // Stored results: snapshots, m/z ranges, labels, models, bookmarks, component analyses,
  // mean spectra, optical images and images under objects, registrations, normalisations.
  // Add operations emit objectAdded, set operations objectChanged (unless a bulk change is open).

  /// What a snapshot copies besides the spectra groups, registrations, sample positions,
  /// optical images and mean spectra it shares with the project.
  enum class SnapshotContents {
    Everything,
    /// The regions alone: attributes, m/z ranges, labels, analyses, models and bookmarks are
    /// left out (their groups are there, empty), for work that reads regions and spectra only.
    RegionsOnly
  };
  /// A storage over a frozen copy of the project inside the same file; the copy lives as long
  /// as that storage.
  std::shared_ptr<IStorage> createSnapshot(SnapshotContents contents = SnapshotContents::Everything);
  /// Every m/z range: plain ones, peak lists, threshold, correlation and hypothesis-test ranges.
  std::vector<std::shared_ptr<MzRange>> getMzRanges();
  std::shared_ptr<MzRange> addMzRange(const MzRange::Range& intervals, const ObjectName& name);
  std::shared_ptr<PeakList> addPeakList(const SamplePositions& samplePositions,
                                        const std::vector<std::uint64_t>& indices, const ObjectName& name);
  /// One value per sample position.
  std::shared_ptr<ThresholdMzRange> addThresholdMzRange(const SamplePositions& samplePositions,
                                                        const std::vector<double>& values, const ObjectName& name,
                                                        double threshold);
  std::shared_ptr<HypothesisTestMzRange> addHypothesisTestMzRange(const SamplePositions& samplePositions,
                                                                  const std::vector<double>& pValues,
                                                                  const ObjectName& name, double threshold);
  /// Also emits objectChanged for the new range while it is still a threshold range.
  std::shared_ptr<CorrelationMzRange> addCorrelationMzRange(const SamplePositions& samplePositions,
                                                            const std::vector<double>& values,
                                                            const std::vector<double>& pValues, const ObjectName& name,
                                                            double threshold, double pValueThreshold,
                                                            std::int32_t thresholdMode);
  std::vector<std::uint64_t> getLabelValues(const Labels& labels);
  /// Plain and merged labels first, then interactive labels.
  std::vector<std::shared_ptr<Labels>> getLabels();
  /// Refuses an empty merge list.
  std::shared_ptr<InteractiveLabels> addInteractiveLabels(const ObjectName& name,
                                                          const math::clustering::MergeList& mergeList,
                                                          const std::vector<std::uint64_t>& spots);
  /// Labels that also keep a merge list; emits objectAdded twice (once from addLabels).
  std::shared_ptr<Labels> addMergedLabels(const ObjectName& name, const std::vector<std::uint64_t>& labels,
                                          const std::vector<std::uint64_t>& spots,
                                          const math::clustering::MergeList& mergeList);
  /// The labels in the order of the spots.
  std::shared_ptr<Labels> addLabels(const ObjectName& name, const std::vector<std::uint64_t>& labels,
                                    const std::vector<std::uint64_t>& spots);
  std::vector<std::shared_ptr<LdaModel>> getLdaModels();
  /// Scores without rows or columns and empty scaling vectors are not stored; the component
  /// analysis, when given, is linked below the model.
  std::shared_ptr<LdaModel> addLdaModel(const ObjectName& name, const std::vector<double>& coefficients,
                                        const StorageMatrix& groupMeans, const StorageMatrix& scores,
                                        const std::vector<double>& scalingOffset,
                                        const std::vector<double>& scalingQuotient, const MzRange::Range& intervals,
                                        std::int32_t intervalProcessingMode,
                                        const std::shared_ptr<Normalization>& normalization,
                                        const std::shared_ptr<ComponentAnalysis>& componentAnalysis);
  std::vector<std::shared_ptr<SvmModel>> getSvmModels();
  std::shared_ptr<SvmModel> addSvmModel(const ObjectName& name, const std::vector<std::uint64_t>& groups,
                                        const StorageMatrix& loadings, const StorageMatrix& scores,
                                        const std::vector<double>& scalingOffset,
                                        const std::vector<double>& scalingQuotient, const MzRange::Range& intervals,
                                        std::int32_t intervalProcessingMode,
                                        const std::shared_ptr<Normalization>& normalization);
  std::vector<std::shared_ptr<BinarySvmModel>> getBinarySvmModels(const SvmModel& model);
  std::shared_ptr<BinarySvmModel> addBinarySvmModel(const SvmModel& model, const ObjectName& name,
                                                    const std::vector<double>& alphas, const StorageMatrix& baseVectors,
                                                    double beta, double gamma, std::uint64_t group);
  std::vector<std::shared_ptr<StructuralSvmModel>> getStructuralSvmModels();
  std::vector<std::shared_ptr<Bookmark>> getBookmarks();
  /// Also emits objectChanged for the new bookmark, from storing its image (also one without bytes).
  std::shared_ptr<Bookmark> addBookmark(const ObjectName& name, const MetaInformation& info, const ImageRecord& image);
  /// PCA, PLSA, NMF, LDA and SVM analyses, in that order.
  std::vector<std::shared_ptr<ComponentAnalysis>> getComponentAnalyses();
  /// Empty latent values, means and scaling vectors, no normalisation and no intervals are not stored.
  std::shared_ptr<PCA> addPca(const SamplePositions& samplePositions, const ObjectName& name,
                              const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                              const MzRange::Range& intervals, const std::vector<double>& latent,
                              const std::vector<double>& means, const std::vector<double>& scalingOffset,
                              const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
                              const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
                              std::int32_t smoothingStrength);
  std::shared_ptr<PLSA> addPlsa(const SamplePositions& samplePositions, const ObjectName& name,
                                const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
                                const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
                                const std::shared_ptr<Normalization>& normalization,
                                std::int32_t intervalProcessingMode, std::int32_t smoothingStrength);
  std::shared_ptr<NMF> addNmf(const SamplePositions& samplePositions, const ObjectName& name,
                              const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                              const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
                              const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
                              const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
                              std::int32_t smoothingStrength);
  std::shared_ptr<LDAComponentAnalysis> addLdaComponentAnalysis(
      const SamplePositions& samplePositions, const ObjectName& name, const StorageMatrix& baseVectors,
      const StorageMatrix& coefficients, const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
      const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
      const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
      std::int32_t smoothingStrength);
  std::shared_ptr<SVMComponentAnalysis> addSvmComponentAnalysis(
      const SamplePositions& samplePositions, const ObjectName& name, const StorageMatrix& baseVectors,
      const StorageMatrix& coefficients, const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
      const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
      const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
      std::int32_t smoothingStrength);
  /// The region's mean spectrum for the normalisation (empty: none), or an empty pointer.
  std::shared_ptr<MeanSpectrum> getMeanSpectrum(const AbstractRegion& region,
                                                const std::shared_ptr<Normalization>& normalization);
  /// Stores the mean spectrum only when the spots it was computed from are the region's
  /// spots now; otherwise returns an empty pointer and stores and emits nothing.
  std::shared_ptr<MeanSpectrum> addMeanSpectrum(const AbstractRegion& region,
                                                const std::shared_ptr<Normalization>& normalization,
                                                const std::vector<double>& intensities,
                                                const std::vector<double>& variances,
                                                const std::vector<double>& skyline, const ObjectName& name,
                                                const SpotList& spots);
  std::vector<std::shared_ptr<OpticalImage>> getOpticalImages();
  std::shared_ptr<OpticalImage> addOpticalImage(const ObjectName& name, const ImageRecord& image,
                                                const TransformMatrix& transform, const TransformMatrix& world2Px,
                                                const std::vector<std::uint64_t>& spots);
  /// Stores an image under the object; an image without bytes stores nothing.
  void addImages(const StorageObject& object, const ImageRecord& image);
  std::vector<ImageRecord> getImages(const StorageObject& object);
  MetaInformation getInfo(const StorageObject& object);
  void setInfo(const StorageObject& object, const MetaInformation& info);
  std::vector<double> getIntensities(const MeanSpectrum& meanSpectrum);
  std::vector<double> getVariances(const MeanSpectrum& meanSpectrum);
  std::vector<double> getSkyline(const MeanSpectrum& meanSpectrum);
  /// The empty text for a mean spectrum without normalisation.
  std::string getNormalizationId(const MeanSpectrum& meanSpectrum);
  std::shared_ptr<SamplePositions> getGlobalMassAxis(const MeanSpectrum& meanSpectrum);
  std::shared_ptr<SamplePositions> getSamplePositions(const ComponentAnalysis& componentAnalysis);
  std::shared_ptr<SamplePositions> getSamplePositions(const PeakList& peakList);
  /// Empty for labels stored without a merge list.
  math::clustering::MergeList getMergeList(const Labels& labels);
  StorageMatrix getCoefficients(const ComponentAnalysis& componentAnalysis);
  std::vector<double> getLdaCoefficients(const LdaModel& model);
  StorageMatrix getGroupMeans(const LdaModel& model);
  /// Empty when not stored.
  StorageMatrix getScores(const SvmModel& model);
  StorageMatrix getScores(const LdaModel& model);
  /// Empty when not stored.
  std::vector<double> getScalingOffset(const ComponentAnalysis& componentAnalysis);
  std::vector<double> getScalingOffset(const SvmModel& model);
  std::vector<double> getScalingOffset(const LdaModel& model);
  std::vector<double> getScalingQuotient(const ComponentAnalysis& componentAnalysis);
  std::vector<double> getScalingQuotient(const SvmModel& model);
  std::vector<double> getScalingQuotient(const LdaModel& model);
  /// Empty when the analysis was stored without intervals.
  MzRange::Range getRanges(const ComponentAnalysis& componentAnalysis);
  MzRange::Range getRange(const StructuralSvmModel& model);
  MzRange::Range getRanges(const SvmModel& model);
  MzRange::Range getRanges(const LdaModel& model);
  /// The object of the first group below the object's group, or an empty pointer.
  std::shared_ptr<StorageObject> getFirstChild(const StorageObject& object);
  std::uint64_t getGroup(const BinarySvmModel& model);
  std::vector<std::uint64_t> getGroups(const SvmModel& model);
  /// Empty when not stored.
  StorageMatrix getLoadings(const SvmModel& model);
  std::vector<double> getAlphas(const BinarySvmModel& model);
  StorageMatrix getBaseVectors(const ComponentAnalysis& componentAnalysis);
  StorageMatrix getSvmBaseVectors(const BinarySvmModel& model);
  double getBeta(const BinarySvmModel& model);
  double getGamma(const BinarySvmModel& model);
  /// Empty when none was used or it is gone.
  std::shared_ptr<Normalization> getNormalization(const ComponentAnalysis& componentAnalysis);
  std::shared_ptr<Normalization> getNormalization(const LdaModel& model);
  std::shared_ptr<Normalization> getNormalization(const SvmModel& model);
  std::int32_t getIntervalProcessingMode(const ComponentAnalysis& componentAnalysis);
  std::int32_t getIntervalProcessingMode(const LdaModel& model);
  std::int32_t getIntervalProcessingMode(const SvmModel& model);
  std::vector<double> getWeights(const StructuralSvmModel& model);
  std::vector<double> getParameter(const StructuralSvmModel& model);
  std::vector<std::uint64_t> getIndices(const PeakList& peakList);
  /// The intervals as stored; an inverted pair fails with "boost::interval: empty interval created".
  MzRange::Range getRanges(const MzRange& mzRange);
  std::vector<double> getLatent(const ComponentAnalysis& componentAnalysis);
  std::vector<double> getMeans(const ComponentAnalysis& componentAnalysis);
  std::int32_t getSmoothingStrength(const ComponentAnalysis& componentAnalysis);
  ImageRecord getImage(const OpticalImage& image);
  TransformMatrix getWorld2Px(const OpticalImage& image);
  std::shared_ptr<SamplePositions> addSamplePositions(const ObjectName& name, const std::vector<double>& positions);
  double getThreshold(const ThresholdMzRange& range);
  void setThreshold(const ThresholdMzRange& range, double threshold);
  /// The stored values, for a hypothesis test its unadjusted p-values.
  std::vector<double> getValues(const ThresholdMzRange& range);
  std::vector<double> getPValues(const CorrelationMzRange& range);
  double getPValueThreshold(const CorrelationMzRange& range);
  /// 1 until set.
  std::int32_t getThresholdMode(const ThresholdMzRange& range);
  void setThresholdMode(const ThresholdMzRange& range, std::int32_t mode);
  /// True until set.
  bool getJoinConsecutiveBins(const ThresholdMzRange& range);
  void setJoinConsecutiveBins(const ThresholdMzRange& range, bool join);
  /// A registration that places each section's spots by the section's transform; spots in no
  /// section keep the initial placement and belong to no raster.
  std::shared_ptr<Registration> addRegistration(const std::vector<RegistrationSection>& sections,
                                                const ObjectName& name);
  std::vector<double> getValues(const Normalization& normalization);
  double getTargetValue(const Normalization& normalization);
  std::vector<std::shared_ptr<Normalization>> getNormalizations();
  std::shared_ptr<Normalization> addNormalization(const ObjectName& name, const std::vector<double>& values,
                                                  double targetValue);

  /// A copy of an m/z range of this or another project: a peak list becomes a plain range;
  /// the threshold kinds keep their values and settings, with a copy of their sample positions
  /// when they come from another file. Not atomic: a failure keeps what was added.
  std::shared_ptr<MzRange> copyMzRange(const MzRange& range);
  /// Copies every meta value but "type" (name and date included), then records the source's
  /// file name and id under "Copied from storage" and "Copied from ID".
  void copyMetaInformation(const StorageObject& source, StorageObject& target);
  /// The first normalisation with exactly that name, or an empty pointer.
  std::shared_ptr<Normalization> findNormalization(const ObjectName& name);

  /// Opens (true) or closes (false) a bulk change. While one is open no per-object signal is
  /// emitted; every close emits globalChange, then decrements the counter. Closing the
  /// outermost one first recomputes the outlines left to it (see deferOutline), then flushes
  /// the file: a bulk change is kept whole once it closed; killed before, the project goes back
  /// to its last flush, which inside the change only an explicit flush or the file's periodic
  /// one makes (see deferFlush).
  void setBulkChange(bool open);
  bool isInBulkChange() const;
  /// True while a bulk change is open and not closing: an operation that would flush the file
  /// after its change leaves that to the outermost close. False otherwise, and the caller
  /// flushes now.
  bool deferFlush() const;
  /// Within a bulk change, records that the outline of the attribute or attribute value region
  /// is to be recomputed once when the outermost change closes, and answers true; outside one
  /// answers false, and the caller recomputes now. Values are recomputed before attributes.
  bool deferOutline(const AbstractRegion& region);
  /// A meta value that every object created from now on receives.
  void setDefaultMetaValue(const std::string& key, const std::string& value);

  /// The region graph once built, else empty. Readers of the graph hold getMutex().
  std::shared_ptr<regiongraph::RegionGraph> getRegionGraph() const;
  /// Builds the graph from the project; run once, before the storage is shared.
  void buildRegionGraph();

  /// Whether the object's removal is in progress.
  bool isRemoved(const StorageObject& object);
  void setRemoved(const StorageObject& object, bool removed);
  /// True when an attribute other than the excluded id has the name in any letter case.
  bool hasAttributeRegion(const ObjectName& name, const std::string& excludedId);

  /// The storage's recursive mutex, for callers that read the region graph.
  std::recursive_mutex& getMutex() const { return mutex_; }

protected:
  /// The default meta values, in key order; called by implementations while they hold the mutex.
  const std::map<std::string, std::string>& getDefaultMetaValues() const { return defaultMetaValues_; }

  virtual void doFlush() = 0;
  virtual std::string doGetFileName() = 0;
  virtual bool doIsFileAtItsPath() = 0;
  virtual void doSaveCopy(const std::string& fileName) = 0;
  virtual std::shared_ptr<Region> doGetRootRegion() = 0;
  virtual std::vector<std::shared_ptr<Region>> doGetValueRegions(const AttributeValueRegion& value) = 0;
  virtual std::vector<std::shared_ptr<Region>> doGetRegions() = 0;
  virtual std::vector<std::shared_ptr<AttributeValueRegion>> doGetAttributeValueRegions(
      const StorageObject& attribute) = 0;
  virtual std::vector<std::shared_ptr<Region>> doGetChildRegions(const StorageObject& region) = 0;
  virtual std::shared_ptr<StorageObject> doGetObject(const std::string& id) = 0;
  virtual bool doContainsObject(const StorageObject& object) = 0;
  virtual void doVisitObjects(StorageVisitor& visitor) = 0;
  virtual const MetaInformation& doGetGlobalMetaInformation() = 0;
  virtual void doSetGlobalMetaInformation(const MetaInformation& metaInformation) = 0;
  virtual std::shared_ptr<IStorage> doCreateSnapshot(SnapshotContents contents) = 0;
  virtual MetaInformation doGetMetaInformation(const StorageObject& object) = 0;
  virtual void doRemoveMetaValue(const StorageObject& object, const std::string& key) = 0;
  virtual void doSetMetaInformation(const StorageObject& object, const MetaInformation& metaInformation) = 0;
  virtual void doSetMetaValue(const StorageObject& object, const std::string& key, const std::string& value) = 0;
  virtual std::vector<std::shared_ptr<MzRange>> doGetMzRanges() = 0;
  virtual std::shared_ptr<MzRange> doAddMzRange(const MzRange::Range& intervals, const std::string& name) = 0;
  virtual std::shared_ptr<PeakList> doAddPeakList(const SamplePositions& samplePositions,
                                                  const std::vector<std::uint64_t>& indices,
                                                  const std::string& name) = 0;
  virtual std::shared_ptr<ThresholdMzRange> doAddThresholdMzRange(const SamplePositions& samplePositions,
                                                                  const std::vector<double>& values,
                                                                  const std::string& name, double threshold) = 0;
  virtual std::shared_ptr<HypothesisTestMzRange> doAddHypothesisTestMzRange(const SamplePositions& samplePositions,
                                                                            const std::vector<double>& pValues,
                                                                            const std::string& name,
                                                                            double threshold) = 0;
  virtual std::shared_ptr<CorrelationMzRange> doAddCorrelationMzRange(
      const SamplePositions& samplePositions, const std::vector<double>& values, const std::vector<double>& pValues,
      const std::string& name, double threshold, double pValueThreshold, std::int32_t thresholdMode) = 0;
  virtual std::vector<std::uint64_t> doGetLabelValues(const Labels& labels) = 0;
  virtual std::vector<std::shared_ptr<Labels>> doGetLabels() = 0;
  virtual std::shared_ptr<InteractiveLabels> doAddInteractiveLabels(const std::string& name,
                                                                    const math::clustering::MergeList& mergeList,
                                                                    const std::vector<std::uint64_t>& spots) = 0;
  virtual std::shared_ptr<Labels> doAddMergedLabels(const std::string& name, const std::vector<std::uint64_t>& labels,
                                                    const std::vector<std::uint64_t>& spots,
                                                    const math::clustering::MergeList& mergeList) = 0;
  virtual std::shared_ptr<Labels> doAddLabels(const std::string& name, const std::vector<std::uint64_t>& labels,
                                              const std::vector<std::uint64_t>& spots) = 0;
  virtual std::vector<std::shared_ptr<LdaModel>> doGetLdaModels() = 0;
  virtual std::shared_ptr<LdaModel> doAddLdaModel(const std::string& name, const std::vector<double>& coefficients,
                                                  const StorageMatrix& groupMeans, const StorageMatrix& scores,
                                                  const std::vector<double>& scalingOffset,
                                                  const std::vector<double>& scalingQuotient,
                                                  const MzRange::Range& intervals, std::int32_t intervalProcessingMode,
                                                  const std::shared_ptr<Normalization>& normalization,
                                                  const std::shared_ptr<ComponentAnalysis>& componentAnalysis) = 0;
  virtual std::vector<std::shared_ptr<SvmModel>> doGetSvmModels() = 0;
  virtual std::shared_ptr<SvmModel> doAddSvmModel(const std::string& name, const std::vector<std::uint64_t>& groups,
                                                  const StorageMatrix& loadings, const StorageMatrix& scores,
                                                  const std::vector<double>& scalingOffset,
                                                  const std::vector<double>& scalingQuotient,
                                                  const MzRange::Range& intervals, std::int32_t intervalProcessingMode,
                                                  const std::shared_ptr<Normalization>& normalization) = 0;
  virtual std::vector<std::shared_ptr<BinarySvmModel>> doGetBinarySvmModels(const SvmModel& model) = 0;
  virtual std::shared_ptr<BinarySvmModel> doAddBinarySvmModel(const SvmModel& model, const std::string& name,
                                                              const std::vector<double>& alphas,
                                                              const StorageMatrix& baseVectors, double beta,
                                                              double gamma, std::uint64_t group) = 0;
  virtual std::vector<std::shared_ptr<StructuralSvmModel>> doGetStructuralSvmModels() = 0;
  /// No public operation reaches it.
  virtual std::shared_ptr<StructuralSvmModel> doAddStructuralSvmModel(const std::string& name,
                                                                      const std::vector<double>& weights,
                                                                      const std::vector<double>& parameter,
                                                                      const MzRange::Range& intervals) = 0;
  virtual std::vector<std::shared_ptr<Bookmark>> doGetBookmarks() = 0;
  virtual std::shared_ptr<Bookmark> doAddBookmark(const std::string& name, const MetaInformation& info,
                                                  const ImageRecord& image) = 0;
  virtual std::shared_ptr<SpectraGroup> doGetSpectraGroups() = 0;
  virtual std::vector<std::shared_ptr<ComponentAnalysis>> doGetComponentAnalyses() = 0;
  virtual std::shared_ptr<PCA> doAddPca(const SamplePositions& samplePositions, const std::string& name,
                                        const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                        const MzRange::Range& intervals, const std::vector<double>& latent,
                                        const std::vector<double>& means, const std::vector<double>& scalingOffset,
                                        const std::vector<double>& scalingQuotient,
                                        const std::vector<std::uint64_t>& spots,
                                        const std::shared_ptr<Normalization>& normalization,
                                        std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) = 0;
  virtual std::shared_ptr<PLSA> doAddPlsa(const SamplePositions& samplePositions, const std::string& name,
                                          const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                          const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
                                          const std::vector<double>& scalingQuotient,
                                          const std::vector<std::uint64_t>& spots,
                                          const std::shared_ptr<Normalization>& normalization,
                                          std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) = 0;
  virtual std::shared_ptr<NMF> doAddNmf(const SamplePositions& samplePositions, const std::string& name,
                                        const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                        const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
                                        const std::vector<double>& scalingQuotient,
                                        const std::vector<std::uint64_t>& spots,
                                        const std::shared_ptr<Normalization>& normalization,
                                        std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) = 0;
  virtual std::shared_ptr<LDAComponentAnalysis> doAddLdaComponentAnalysis(
      const SamplePositions& samplePositions, const std::string& name, const StorageMatrix& baseVectors,
      const StorageMatrix& coefficients, const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
      const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
      const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
      std::int32_t smoothingStrength) = 0;
  virtual std::shared_ptr<SVMComponentAnalysis> doAddSvmComponentAnalysis(
      const SamplePositions& samplePositions, const std::string& name, const StorageMatrix& baseVectors,
      const StorageMatrix& coefficients, const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
      const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
      const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
      std::int32_t smoothingStrength) = 0;
  virtual SpotList doGetSpotList(const StorageObject& object) = 0;
  virtual std::shared_ptr<AttributeValueRegion> doAddAttributeValueRegion(const AttributeRegion& attribute,
                                                                          const std::string& name) = 0;
  virtual void doAddValueRegion(const AttributeValueRegion& value, const Region& region) = 0;
  virtual std::shared_ptr<Region> doAddRegion(const Region& parent, const std::string& name,
                                              const std::vector<std::uint64_t>& spots,
                                              const PolygonSet& polygons) = 0;
  /// Re-links the region's group under the new parent; checks no rule.
  virtual void doMoveRegion(const Region& newParent, const Region& region) = 0;
  virtual PolygonSet doGetPolygons(const StorageObject& object) = 0;
  virtual void doSetPolygons(const StorageObject& object, const PolygonSet& polygons) = 0;
  virtual std::shared_ptr<MeanSpectrum> doGetMeanSpectrum(const AbstractRegion& region,
                                                          const std::shared_ptr<Normalization>& normalization) = 0;
  virtual std::shared_ptr<MeanSpectrum> doAddMeanSpectrum(const AbstractRegion& region,
                                                          const std::shared_ptr<Normalization>& normalization,
                                                          const std::vector<double>& intensities,
                                                          const std::vector<double>& variances,
                                                          const std::vector<double>& skyline,
                                                          const std::string& name) = 0;
  virtual std::vector<std::shared_ptr<AttributeRegion>> doGetAttributeRegions() = 0;
  virtual std::shared_ptr<AttributeRegion> doAddAttributeRegion(const std::string& name, std::int32_t valueType) = 0;
  virtual std::int32_t doGetValueType(const AttributeRegion& attribute) = 0;
  virtual void doSetValueType(const AttributeRegion& attribute, std::int32_t valueType) = 0;
  virtual void doRemoveValueRegion(const AttributeValueRegion& value, const Region& region) = 0;
  virtual std::vector<std::shared_ptr<OpticalImage>> doGetOpticalImages() = 0;
  virtual std::shared_ptr<OpticalImage> doAddOpticalImage(const std::string& name, const ImageRecord& image,
                                                          const TransformMatrix& transform,
                                                          const TransformMatrix& world2Px,
                                                          const std::vector<std::uint64_t>& spots) = 0;
  /// No public operation reaches it: stores a reference to the second object under the first.
  virtual void doAddReference(const StorageObject& object, const StorageObject& referenced) = 0;
  /// No public operation reaches it: the referenced objects that still exist.
  virtual std::vector<std::shared_ptr<StorageObject>> doGetReferences(const StorageObject& object) = 0;
  virtual void doAddImages(const StorageObject& object, const ImageRecord& image) = 0;
  virtual std::vector<ImageRecord> doGetImages(const StorageObject& object) = 0;
  virtual MetaInformation doGetInfo(const StorageObject& object) = 0;
  virtual void doSetInfo(const StorageObject& object, const MetaInformation& info) = 0;
  virtual std::string doGetName(const StorageObject& object) = 0;
  virtual void doRenameObject(const StorageObject& object, const std::string& name) = 0;
  virtual void doRemoveObject(const StorageObject& object) = 0;
  virtual std::shared_ptr<StorageObject> doGetParentRegion(const StorageObject& object) = 0;
  virtual std::vector<double> doGetIntensities(const MeanSpectrum& meanSpectrum) = 0;
  virtual std::vector<double> doGetVariances(const MeanSpectrum& meanSpectrum) = 0;
  virtual std::vector<double> doGetSkyline(const MeanSpectrum& meanSpectrum) = 0;
  virtual std::string doGetNormalizationId(const MeanSpectrum& meanSpectrum) = 0;
  virtual std::shared_ptr<SamplePositions> doGetGlobalMassAxis(const SpectraGroup& spectraGroup) = 0;
  virtual std::shared_ptr<SamplePositions> doGetSamplePositions(const ComponentAnalysis& componentAnalysis) = 0;
  virtual std::shared_ptr<SamplePositions> doGetSamplePositions(const PeakList& peakList) = 0;
  virtual std::shared_ptr<SamplePositions> doGetGlobalMassAxis(const MeanSpectrum& meanSpectrum) = 0;
  virtual std::vector<double> doGetPositions(const SamplePositions& samplePositions) = 0;
  virtual math::clustering::MergeList doGetMergeList(const Labels& labels) = 0;
  virtual StorageMatrix doGetCoefficients(const ComponentAnalysis& componentAnalysis) = 0;
  virtual std::vector<double> doGetLdaCoefficients(const LdaModel& model) = 0;
  virtual StorageMatrix doGetGroupMeans(const LdaModel& model) = 0;
  virtual StorageMatrix doGetScores(const SvmModel& model) = 0;
  virtual StorageMatrix doGetScores(const LdaModel& model) = 0;
  virtual std::vector<double> doGetScalingOffset(const ComponentAnalysis& componentAnalysis) = 0;
  virtual std::vector<double> doGetScalingOffset(const SvmModel& model) = 0;
  virtual std::vector<double> doGetScalingOffset(const LdaModel& model) = 0;
  virtual std::vector<double> doGetScalingQuotient(const ComponentAnalysis& componentAnalysis) = 0;
  virtual std::vector<double> doGetScalingQuotient(const SvmModel& model) = 0;
  virtual std::vector<double> doGetScalingQuotient(const LdaModel& model) = 0;
  virtual MzRange::Range doGetRanges(const ComponentAnalysis& componentAnalysis) = 0;
  virtual MzRange::Range doGetRange(const StructuralSvmModel& model) = 0;
  virtual MzRange::Range doGetRanges(const SvmModel& model) = 0;
  virtual MzRange::Range doGetRanges(const LdaModel& model) = 0;
  virtual std::shared_ptr<StorageObject> doGetFirstChild(const StorageObject& object) = 0;
  virtual std::uint64_t doGetGroup(const BinarySvmModel& model) = 0;
  virtual std::vector<std::uint64_t> doGetGroups(const SvmModel& model) = 0;
  virtual StorageMatrix doGetLoadings(const SvmModel& model) = 0;
  virtual std::vector<double> doGetAlphas(const BinarySvmModel& model) = 0;
  virtual StorageMatrix doGetBaseVectors(const ComponentAnalysis& componentAnalysis) = 0;
  virtual StorageMatrix doGetSvmBaseVectors(const BinarySvmModel& model) = 0;
  virtual double doGetBeta(const BinarySvmModel& model) = 0;
  virtual double doGetGamma(const BinarySvmModel& model) = 0;
  virtual std::shared_ptr<Normalization> doGetNormalization(const ComponentAnalysis& componentAnalysis) = 0;
  virtual std::shared_ptr<Normalization> doGetNormalization(const LdaModel& model) = 0;
  virtual std::shared_ptr<Normalization> doGetNormalization(const SvmModel& model) = 0;
  virtual std::int32_t doGetIntervalProcessingMode(const ComponentAnalysis& componentAnalysis) = 0;
  virtual std::int32_t doGetIntervalProcessingMode(const LdaModel& model) = 0;
  virtual std::int32_t doGetIntervalProcessingMode(const SvmModel& model) = 0;
  virtual std::vector<double> doGetWeights(const StructuralSvmModel& model) = 0;
  virtual std::vector<double> doGetParameter(const StructuralSvmModel& model) = 0;
  virtual std::vector<std::uint64_t> doGetIndices(const PeakList& peakList) = 0;
  virtual MzRange::Range doGetRanges(const MzRange& mzRange) = 0;
  virtual std::vector<double> doGetLatent(const ComponentAnalysis& componentAnalysis) = 0;
  virtual std::vector<double> doGetMeans(const ComponentAnalysis& componentAnalysis) = 0;
  virtual std::int32_t doGetSmoothingStrength(const ComponentAnalysis& componentAnalysis) = 0;
  virtual ImageRecord doGetImage(const OpticalImage& image) = 0;
  virtual TransformMatrix doGetWorld2Px(const OpticalImage& image) = 0;
  /// No public operation reaches it.
  virtual TransformMatrix doGetTransform(const OpticalImage& image) = 0;
  /// No public operation reaches it.
  virtual void doSetTransform(const OpticalImage& image, const TransformMatrix& transform) = 0;
  virtual std::shared_ptr<SamplePositions> doAddSamplePositions(const std::string& name,
                                                                const std::vector<double>& positions) = 0;
  virtual double doGetThreshold(const ThresholdMzRange& range) = 0;
  virtual void doSetThreshold(const ThresholdMzRange& range, double threshold) = 0;
  virtual std::vector<double> doGetValues(const ThresholdMzRange& range) = 0;
  virtual std::vector<double> doGetPValues(const CorrelationMzRange& range) = 0;
  virtual double doGetPValueThreshold(const CorrelationMzRange& range) = 0;
  /// No public operation reaches it.
  virtual void doSetPValueThreshold(const CorrelationMzRange& range, double pValueThreshold) = 0;
  virtual std::int32_t doGetThresholdMode(const ThresholdMzRange& range) = 0;
  virtual void doSetThresholdMode(const ThresholdMzRange& range, std::int32_t mode) = 0;
  virtual bool doGetJoinConsecutiveBins(const ThresholdMzRange& range) = 0;
  virtual void doSetJoinConsecutiveBins(const ThresholdMzRange& range, bool join) = 0;
  virtual math::HomogeneousPoint doGetSpotCoordinates(const Registration& registration, std::uint64_t spot) = 0;
  virtual std::vector<double> doGetSpotSize(const Registration& registration, std::uint64_t spot) = 0;
  virtual std::int32_t doGetMeasurementRasterIndex(const Registration& registration, std::uint64_t spot) = 0;
  virtual TransformMatrix doGetPixelToWorld(const Registration& registration, std::int32_t raster) = 0;
  virtual std::vector<std::shared_ptr<Registration>> doGetRegistrations() = 0;
  virtual std::shared_ptr<Registration> doGetRegistration() = 0;
  virtual std::shared_ptr<Registration> doAddRegistration(const std::vector<RegistrationSection>& sections,
                                                          const std::string& name) = 0;
  /// Called without the mutex before doGetIntensityBlock: a storage that can read the block
  /// safely beside its mutex (several threads at once) does so and answers true; false sends
  /// the read, and every refusal of it, to doGetIntensityBlock under the mutex.
  virtual bool doGetIntensityBlockBesideLock(ColumnMajorIntensityBlock& block, std::uint64_t firstBin,
                                             std::uint64_t lastBin, std::uint64_t firstSpot, std::uint64_t lastSpot);
  virtual void doGetIntensityBlock(ColumnMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                                   std::uint64_t firstSpot, std::uint64_t lastSpot) = 0;
  virtual void doGetIntensityBlock(RowMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                                   std::uint64_t firstSpot, std::uint64_t lastSpot) = 0;
  /// Writes a block of bins × spots into both stored orientations of the spectra.
  virtual void doSetIntensityBlock(const RowMajorIntensityBlock& block, std::uint64_t firstBin,
                                   std::uint64_t firstSpot) = 0;
  virtual std::vector<double> doGetValues(const Normalization& normalization) = 0;
  virtual double doGetTargetValue(const Normalization& normalization) = 0;
  virtual std::vector<std::shared_ptr<Normalization>> doGetNormalizations() = 0;
  virtual std::shared_ptr<Normalization> doAddNormalization(const std::string& name, const std::vector<double>& values,
                                                            double targetValue) = 0;

private:
  void emitObjectSignal(ObjectSignal& signal, const StorageObject& object);
  void emitLinkSignal(LinkSignal& signal, const StorageObject& object, const StorageObject& parent);
  void removeDependants(const StorageObject& object);
  void removeRegionDependants(const Region& region);
  /// Takes the region, then its sub-regions, off the values it carries of the attributes.
  void dropOwnValues(const Region& region, const std::vector<std::shared_ptr<AttributeRegion>>& attributes);
  /// Recomputes the outlines deferred during the bulk change: the values', then the attributes'.
  void recomputeDeferredOutlines();

  std::map<std::string, std::string> defaultMetaValues_;
  mutable std::recursive_mutex mutex_;
  std::uint64_t bulkChangeCounter_ = 0;
  // Ids of the value and attribute regions whose outline waits for the bulk change's close; at
  // the close first the values recompute, then the attributes.
  std::set<std::string> deferredValueOutlines_;
  std::set<std::string> deferredAttributeOutlines_;
  enum class OutlineRecompute { Deferring, Values, Attributes };
  OutlineRecompute outlineRecompute_ = OutlineRecompute::Deferring;
  // Set while the outermost bulk change flushes and signals its close.
  bool closingBulkChange_ = false;
  std::vector<std::string> removedIds_;
  std::shared_ptr<regiongraph::RegionGraph> regionGraph_;
  bool regionGraphBuilt_ = false;
};

using IStoragePtr = std::shared_ptr<IStorage>;

}  // namespace tavri::ms
