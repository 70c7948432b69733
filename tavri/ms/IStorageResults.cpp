/*
 * Gives callers one guarded entry to the stored m/z ranges, labels, models, component analyses,
 * spectra, images and normalisations. The mutex is the one that region editing takes too, and it
 * is recursive, so code already running under it on the same thread can call these operations
 * again. A changing operation writes first and emits its signal before the lock is released; if
 * the write throws, the lock is freed and no signal goes out. Objects that others refer to have to
 * be added first: sample positions before the ranges and analyses built on them, an SvmModel
 * before its binary models.
 */
#include <boost/numeric/interval.hpp>
#include <mutex>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/BinarySvmModel.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tavri/ms/LDAComponentAnalysis.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/NMF.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/PLSA.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SVMComponentAnalysis.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/StructuralSvmModel.h"
#include "tavri/ms/SvmModel.h"

// The public operations of the stored results: each locks the storage, forwards to its
// virtual operation and, for a change, emits its signal.

namespace tavri::ms {

namespace {

using IStorageResultsLock = std::lock_guard<std::recursive_mutex>;

}  // namespace

// The lock is held for the whole of doCreateSnapshot, so no change made through these locked
// operations can fall into the middle of a snapshot. Other threads wait here until it is finished.
// The snapshot emits no signal.
std::shared_ptr<IStorage> IStorage::createSnapshot(SnapshotContents contents) {
  IStorageResultsLock lock(mutex_);
  return doCreateSnapshot(contents);
}

// The vector belongs to the caller and does not grow when ranges are added later, but the objects
// in it are shared with whoever else holds them.
std::vector<std::shared_ptr<MzRange>> IStorage::getMzRanges() {
  IStorageResultsLock lock(mutex_);
  return doGetMzRanges();
}

// Adds a plain range from its intervals alone, without sample positions or values. copyMzRange
// also uses it for peak lists, whose indices are lost that way.
std::shared_ptr<MzRange> IStorage::addMzRange(const MzRange::Range& intervals, const ObjectName& name) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddMzRange(intervals, name.toString());
  // The new object is dereferenced for the signal, so the virtual operation must return a non-null
  // pointer or throw. The same holds for the other add operations below.
  emitObjectSignal(objectAdded, *object);
  return object;
}

// The indices go with the given sample positions; getSamplePositions and getIndices read the two
// back separately. Neither the range nor the order of the indices is checked here, so that is left
// to doAddPeakList.
std::shared_ptr<PeakList> IStorage::addPeakList(const SamplePositions& samplePositions,
                                                const std::vector<std::uint64_t>& indices, const ObjectName& name) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddPeakList(samplePositions, indices, name.toString());
  emitObjectSignal(objectAdded, *object);
  return object;
}

// Takes the threshold but neither the threshold mode nor the joining of bins. A caller who needs
// particular settings applies them to the returned range, as copyMzRange does, and until then
// other threads can see the range without them.
std::shared_ptr<ThresholdMzRange> IStorage::addThresholdMzRange(const SamplePositions& samplePositions,
                                                                const std::vector<double>& values,
                                                                const ObjectName& name, double threshold) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddThresholdMzRange(samplePositions, values, name.toString(), threshold);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// Here the values are p-values, and the caller passes them unadjusted: copyMzRange reads them with
// getValues and hands them straight back to this operation.
std::shared_ptr<HypothesisTestMzRange> IStorage::addHypothesisTestMzRange(const SamplePositions& samplePositions,
                                                                          const std::vector<double>& pValues,
                                                                          const ObjectName& name, double threshold) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddHypothesisTestMzRange(samplePositions, pValues, name.toString(), threshold);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// Unlike addThresholdMzRange, this takes the threshold mode in the same call, so listeners hear of
// the range once it already has its mode. The values and p-values share one type, as do the two
// thresholds, so arguments given in the wrong order still compile.
std::shared_ptr<CorrelationMzRange> IStorage::addCorrelationMzRange(
    const SamplePositions& samplePositions, const std::vector<double>& values, const std::vector<double>& pValues,
    const ObjectName& name, double threshold, double pValueThreshold, std::int32_t thresholdMode) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddCorrelationMzRange(samplePositions, values, pValues, name.toString(), threshold, pValueThreshold,
                                        thresholdMode);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// Returns the plain numbers of one labelling, whereas getLabels returns the label objects
// themselves. The numbers come back by value and stay usable after the lock is released.
std::vector<std::uint64_t> IStorage::getLabelValues(const Labels& labels) {
  IStorageResultsLock lock(mutex_);
  return doGetLabelValues(labels);
}

std::vector<std::shared_ptr<Labels>> IStorage::getLabels() {
  IStorageResultsLock lock(mutex_);
  return doGetLabels();
}

// Stores a merge list and spots but no label values. The merge list comes before the spots here
// and after them in addMergedLabels.
std::shared_ptr<InteractiveLabels> IStorage::addInteractiveLabels(const ObjectName& name,
                                                                  const math::clustering::MergeList& mergeList,
                                                                  const std::vector<std::uint64_t>& spots) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddInteractiveLabels(name.toString(), mergeList, spots);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// Stores label values together with the merge list. The labels and spots have the same type and
// their lengths are not compared here, so the caller must pass them in this order.
std::shared_ptr<Labels> IStorage::addMergedLabels(const ObjectName& name, const std::vector<std::uint64_t>& labels,
                                                  const std::vector<std::uint64_t>& spots,
                                                  const math::clustering::MergeList& mergeList) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddMergedLabels(name.toString(), labels, spots, mergeList);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// The form for labels that have no merge list; otherwise it matches addMergedLabels.
std::shared_ptr<Labels> IStorage::addLabels(const ObjectName& name, const std::vector<std::uint64_t>& labels,
                                            const std::vector<std::uint64_t>& spots) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddLabels(name.toString(), labels, spots);
  emitObjectSignal(objectAdded, *object);
  return object;
}

std::vector<std::shared_ptr<LdaModel>> IStorage::getLdaModels() {
  IStorageResultsLock lock(mutex_);
  return doGetLdaModels();
}

// Both pointers at the end are handed on unchecked, so an empty normalisation or component
// analysis reaches doAddLdaModel as it is. The scaling offset and quotient are neighbours of the
// same type and must keep their order.
std::shared_ptr<LdaModel> IStorage::addLdaModel(const ObjectName& name, const std::vector<double>& coefficients,
                                                const StorageMatrix& groupMeans, const StorageMatrix& scores,
                                                const std::vector<double>& scalingOffset,
                                                const std::vector<double>& scalingQuotient,
                                                const MzRange::Range& intervals, std::int32_t intervalProcessingMode,
                                                const std::shared_ptr<Normalization>& normalization,
                                                const std::shared_ptr<ComponentAnalysis>& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddLdaModel(name.toString(), coefficients, groupMeans, scores, scalingOffset, scalingQuotient,
                              intervals, intervalProcessingMode, normalization, componentAnalysis);
  emitObjectSignal(objectAdded, *object);
  return object;
}

std::vector<std::shared_ptr<SvmModel>> IStorage::getSvmModels() {
  IStorageResultsLock lock(mutex_);
  return doGetSvmModels();
}

// Stores only the part common to all groups. The model returned is then passed to
// addBinarySvmModel for each binary model that belongs to it.
std::shared_ptr<SvmModel> IStorage::addSvmModel(const ObjectName& name, const std::vector<std::uint64_t>& groups,
                                                const StorageMatrix& loadings, const StorageMatrix& scores,
                                                const std::vector<double>& scalingOffset,
                                                const std::vector<double>& scalingQuotient,
                                                const MzRange::Range& intervals, std::int32_t intervalProcessingMode,
                                                const std::shared_ptr<Normalization>& normalization) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddSvmModel(name.toString(), groups, loadings, scores, scalingOffset, scalingQuotient, intervals,
                              intervalProcessingMode, normalization);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// The binary models are listed for one SvmModel, not for the whole storage as in getSvmModels.
std::vector<std::shared_ptr<BinarySvmModel>> IStorage::getBinarySvmModels(const SvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetBinarySvmModels(model);
}

// Needs an SvmModel that is already stored, because the binary model is filed under it. The signal
// names the new binary model; none is emitted for the SvmModel. Beta and gamma are both doubles,
// so exchanging them would go unnoticed by the compiler.
std::shared_ptr<BinarySvmModel> IStorage::addBinarySvmModel(const SvmModel& model, const ObjectName& name,
                                                            const std::vector<double>& alphas,
                                                            const StorageMatrix& baseVectors, double beta, double gamma,
                                                            std::uint64_t group) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddBinarySvmModel(model, name.toString(), alphas, baseVectors, beta, gamma, group);
  emitObjectSignal(objectAdded, *object);
  return object;
}

std::vector<std::shared_ptr<StructuralSvmModel>> IStorage::getStructuralSvmModels() {
  IStorageResultsLock lock(mutex_);
  return doGetStructuralSvmModels();
}

std::vector<std::shared_ptr<Bookmark>> IStorage::getBookmarks() {
  IStorageResultsLock lock(mutex_);
  return doGetBookmarks();
}

// The meta information and the image go in with the bookmark in one call, so listeners get a
// single objectAdded and no objectChanged for either of them.
std::shared_ptr<Bookmark> IStorage::addBookmark(const ObjectName& name, const MetaInformation& info,
                                                const ImageRecord& image) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddBookmark(name.toString(), info, image);
  emitObjectSignal(objectAdded, *object);
  return object;
}

std::vector<std::shared_ptr<ComponentAnalysis>> IStorage::getComponentAnalyses() {
  IStorageResultsLock lock(mutex_);
  return doGetComponentAnalyses();
}

// Takes two vectors that the other analyses below do without, latent and means. With the scaling
// offset and quotient they make four neighbouring arguments of the same type, and the last two
// integers are alike as well, so check the order at each call: latent, means, offset, quotient,
// then spots, normalisation, processing mode, smoothing strength.
std::shared_ptr<PCA> IStorage::addPca(const SamplePositions& samplePositions, const ObjectName& name,
                                      const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                      const MzRange::Range& intervals, const std::vector<double>& latent,
                                      const std::vector<double>& means, const std::vector<double>& scalingOffset,
                                      const std::vector<double>& scalingQuotient,
                                      const std::vector<std::uint64_t>& spots,
                                      const std::shared_ptr<Normalization>& normalization,
                                      std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) {
  IStorageResultsLock lock(mutex_);
  auto object =
      doAddPca(samplePositions, name.toString(), baseVectors, coefficients, intervals, latent, means, scalingOffset,
               scalingQuotient, spots, normalization, intervalProcessingMode, smoothingStrength);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// The argument list is the same as for addNmf, addLdaComponentAnalysis and
// addSvmComponentAnalysis, so only the name of the operation decides which kind is stored. A new
// argument common to the analyses has to be added to all of them and to their virtual operations.
std::shared_ptr<PLSA> IStorage::addPlsa(const SamplePositions& samplePositions, const ObjectName& name,
                                        const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                        const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
                                        const std::vector<double>& scalingQuotient,
                                        const std::vector<std::uint64_t>& spots,
                                        const std::shared_ptr<Normalization>& normalization,
                                        std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddPlsa(samplePositions, name.toString(), baseVectors, coefficients, intervals, scalingOffset,
                          scalingQuotient, spots, normalization, intervalProcessingMode, smoothingStrength);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// An empty normalisation pointer is passed on as it is, here and in the other analyses. Whether it
// is accepted is up to the virtual operation.
std::shared_ptr<NMF> IStorage::addNmf(const SamplePositions& samplePositions, const ObjectName& name,
                                      const StorageMatrix& baseVectors, const StorageMatrix& coefficients,
                                      const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
                                      const std::vector<double>& scalingQuotient,
                                      const std::vector<std::uint64_t>& spots,
                                      const std::shared_ptr<Normalization>& normalization,
                                      std::int32_t intervalProcessingMode, std::int32_t smoothingStrength) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddNmf(samplePositions, name.toString(), baseVectors, coefficients, intervals, scalingOffset,
                         scalingQuotient, spots, normalization, intervalProcessingMode, smoothingStrength);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// Stores a component analysis, not an LdaModel. An analysis stored beforehand can be handed to
// addLdaModel as its componentAnalysis argument.
std::shared_ptr<LDAComponentAnalysis> IStorage::addLdaComponentAnalysis(
    const SamplePositions& samplePositions, const ObjectName& name, const StorageMatrix& baseVectors,
    const StorageMatrix& coefficients, const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
    const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
    const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
    std::int32_t smoothingStrength) {
  IStorageResultsLock lock(mutex_);
  auto object =
      doAddLdaComponentAnalysis(samplePositions, name.toString(), baseVectors, coefficients, intervals, scalingOffset,
                                scalingQuotient, spots, normalization, intervalProcessingMode, smoothingStrength);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// The counterpart for SVM, likewise separate from addSvmModel, which takes no component analysis.
std::shared_ptr<SVMComponentAnalysis> IStorage::addSvmComponentAnalysis(
    const SamplePositions& samplePositions, const ObjectName& name, const StorageMatrix& baseVectors,
    const StorageMatrix& coefficients, const MzRange::Range& intervals, const std::vector<double>& scalingOffset,
    const std::vector<double>& scalingQuotient, const std::vector<std::uint64_t>& spots,
    const std::shared_ptr<Normalization>& normalization, std::int32_t intervalProcessingMode,
    std::int32_t smoothingStrength) {
  IStorageResultsLock lock(mutex_);
  auto object =
      doAddSvmComponentAnalysis(samplePositions, name.toString(), baseVectors, coefficients, intervals, scalingOffset,
                                scalingQuotient, spots, normalization, intervalProcessingMode, smoothingStrength);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// The region and the normalisation together select the spectrum, so a region can have different
// spectra for different normalisations.
std::shared_ptr<MeanSpectrum> IStorage::getMeanSpectrum(const AbstractRegion& region,
                                                        const std::shared_ptr<Normalization>& normalization) {
  IStorageResultsLock lock(mutex_);
  return doGetMeanSpectrum(region, normalization);
}

// Callers must test the result: a null pointer means that the spectrum was not stored, and then no
// signal is emitted. For example, a spectrum computed for spots 1, 2 and 3 is refused if the
// region holds only 1 and 2 by the time it arrives. The spots argument must therefore be the list
// used for the computation, not one read again just before this call.
std::shared_ptr<MeanSpectrum> IStorage::addMeanSpectrum(const AbstractRegion& region,
                                                        const std::shared_ptr<Normalization>& normalization,
                                                        const std::vector<double>& intensities,
                                                        const std::vector<double>& variances,
                                                        const std::vector<double>& skyline, const ObjectName& name,
                                                        const SpotList& spots) {
  // The lock has to come before the comparison. If it were taken only for the write, another
  // thread could change the region between the check and the storing, and an outdated spectrum
  // would be kept.
  IStorageResultsLock lock(mutex_);
  // A spectrum computed for spots the region no longer has is dropped.
  if (region.getSpots() != spots) return nullptr;
  auto meanSpectrum = doAddMeanSpectrum(region, normalization, intensities, variances, skyline, name.toString());
  emitObjectSignal(objectAdded, *meanSpectrum);
  return meanSpectrum;
}

std::vector<std::shared_ptr<OpticalImage>> IStorage::getOpticalImages() {
  IStorageResultsLock lock(mutex_);
  return doGetOpticalImages();
}

// Two matrices of the same type follow each other: the image's transform and then world2Px, the
// one that getWorld2Px reads back. The compiler does not notice if they are exchanged.
std::shared_ptr<OpticalImage> IStorage::addOpticalImage(const ObjectName& name, const ImageRecord& image,
                                                        const TransformMatrix& transform,
                                                        const TransformMatrix& world2Px,
                                                        const std::vector<std::uint64_t>& spots) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddOpticalImage(name.toString(), image, transform, world2Px, spots);
  emitObjectSignal(objectAdded, *object);
  return object;
}

// The image is attached to an object that already exists, so the signal is objectChanged for that
// object rather than objectAdded.
void IStorage::addImages(const StorageObject& object, const ImageRecord& image) {
  IStorageResultsLock lock(mutex_);
  doAddImages(object, image);
  emitObjectSignal(objectChanged, object);
}

std::vector<ImageRecord> IStorage::getImages(const StorageObject& object) {
  IStorageResultsLock lock(mutex_);
  return doGetImages(object);
}

// Returns a copy of the meta information. Editing it changes nothing in the storage until it is
// passed to setInfo.
MetaInformation IStorage::getInfo(const StorageObject& object) {
  IStorageResultsLock lock(mutex_);
  return doGetInfo(object);
}

// Reading with getInfo, editing and writing back takes the lock twice, so another thread may write
// in between. The object is const because the change goes to the storage, not to the handle.
void IStorage::setInfo(const StorageObject& object, const MetaInformation& info) {
  IStorageResultsLock lock(mutex_);
  doSetInfo(object, info);
  emitObjectSignal(objectChanged, object);
}

// Reads the data of a spectrum on request; the variances and the skyline have operations of their
// own. Three calls mean three separate locks.
std::vector<double> IStorage::getIntensities(const MeanSpectrum& meanSpectrum) {
  IStorageResultsLock lock(mutex_);
  return doGetIntensities(meanSpectrum);
}

std::vector<double> IStorage::getVariances(const MeanSpectrum& meanSpectrum) {
  IStorageResultsLock lock(mutex_);
  return doGetVariances(meanSpectrum);
}

std::vector<double> IStorage::getSkyline(const MeanSpectrum& meanSpectrum) {
  IStorageResultsLock lock(mutex_);
  return doGetSkyline(meanSpectrum);
}

// Gives the ID as a string, unlike the getNormalization operations further down, which return the
// object.
std::string IStorage::getNormalizationId(const MeanSpectrum& meanSpectrum) {
  IStorageResultsLock lock(mutex_);
  return doGetNormalizationId(meanSpectrum);
}

std::shared_ptr<SamplePositions> IStorage::getGlobalMassAxis(const MeanSpectrum& meanSpectrum) {
  IStorageResultsLock lock(mutex_);
  return doGetGlobalMassAxis(meanSpectrum);
}

// The overload is chosen at compile time from the static type of the argument, so a component
// analysis and a peak list lead to different virtual operations. The same applies to the other
// overloaded getters below.
std::shared_ptr<SamplePositions> IStorage::getSamplePositions(const ComponentAnalysis& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  return doGetSamplePositions(componentAnalysis);
}

std::shared_ptr<SamplePositions> IStorage::getSamplePositions(const PeakList& peakList) {
  IStorageResultsLock lock(mutex_);
  return doGetSamplePositions(peakList);
}

// Accepts any Labels, even those stored by addLabels without a merge list. What comes back for
// them is decided by doGetMergeList.
math::clustering::MergeList IStorage::getMergeList(const Labels& labels) {
  IStorageResultsLock lock(mutex_);
  return doGetMergeList(labels);
}

// For component analyses, as a matrix. The coefficients of an LdaModel are a plain vector and have
// their own name, getLdaCoefficients.
StorageMatrix IStorage::getCoefficients(const ComponentAnalysis& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  return doGetCoefficients(componentAnalysis);
}

std::vector<double> IStorage::getLdaCoefficients(const LdaModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetLdaCoefficients(model);
}

StorageMatrix IStorage::getGroupMeans(const LdaModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetGroupMeans(model);
}

// The scores are those passed to addSvmModel; the binary models under it carry none.
StorageMatrix IStorage::getScores(const SvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetScores(model);
}

StorageMatrix IStorage::getScores(const LdaModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetScores(model);
}

// The offset and the quotient are read by separate calls. Code that scales new data needs both,
// taken from the same object.
std::vector<double> IStorage::getScalingOffset(const ComponentAnalysis& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  return doGetScalingOffset(componentAnalysis);
}

std::vector<double> IStorage::getScalingOffset(const SvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetScalingOffset(model);
}

std::vector<double> IStorage::getScalingOffset(const LdaModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetScalingOffset(model);
}

std::vector<double> IStorage::getScalingQuotient(const ComponentAnalysis& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  return doGetScalingQuotient(componentAnalysis);
}

std::vector<double> IStorage::getScalingQuotient(const SvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetScalingQuotient(model);
}

std::vector<double> IStorage::getScalingQuotient(const LdaModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetScalingQuotient(model);
}

// Returns the m/z intervals of the analysis, in the same type that addMzRange accepts, so they can
// be stored again as a range of their own.
MzRange::Range IStorage::getRanges(const ComponentAnalysis& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  return doGetRanges(componentAnalysis);
}

// Named in the singular, unlike the getRanges overloads, although it returns the same interval
// type.
MzRange::Range IStorage::getRange(const StructuralSvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetRange(model);
}

MzRange::Range IStorage::getRanges(const SvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetRanges(model);
}

MzRange::Range IStorage::getRanges(const LdaModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetRanges(model);
}

std::shared_ptr<StorageObject> IStorage::getFirstChild(const StorageObject& object) {
  IStorageResultsLock lock(mutex_);
  return doGetFirstChild(object);
}

// One group number for each binary model, the one given to addBinarySvmModel. The full list of
// groups belongs to the SvmModel and comes from getGroups.
std::uint64_t IStorage::getGroup(const BinarySvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetGroup(model);
}

std::vector<std::uint64_t> IStorage::getGroups(const SvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetGroups(model);
}

StorageMatrix IStorage::getLoadings(const SvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetLoadings(model);
}

std::vector<double> IStorage::getAlphas(const BinarySvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetAlphas(model);
}

// For component analyses only. The base vectors of a binary SVM model are read with
// getSvmBaseVectors.
StorageMatrix IStorage::getBaseVectors(const ComponentAnalysis& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  return doGetBaseVectors(componentAnalysis);
}

StorageMatrix IStorage::getSvmBaseVectors(const BinarySvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetSvmBaseVectors(model);
}

double IStorage::getBeta(const BinarySvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetBeta(model);
}

double IStorage::getGamma(const BinarySvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetGamma(model);
}

// The pointer is returned unchecked. The add operations accept an empty normalisation without
// complaint at this level, so test the result before using it.
std::shared_ptr<Normalization> IStorage::getNormalization(const ComponentAnalysis& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  return doGetNormalization(componentAnalysis);
}

std::shared_ptr<Normalization> IStorage::getNormalization(const LdaModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetNormalization(model);
}

std::shared_ptr<Normalization> IStorage::getNormalization(const SvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetNormalization(model);
}

// The mode travels as a bare integer in both directions and is not checked against a set of known
// values at this level.
std::int32_t IStorage::getIntervalProcessingMode(const ComponentAnalysis& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  return doGetIntervalProcessingMode(componentAnalysis);
}

std::int32_t IStorage::getIntervalProcessingMode(const LdaModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetIntervalProcessingMode(model);
}

std::int32_t IStorage::getIntervalProcessingMode(const SvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetIntervalProcessingMode(model);
}

std::vector<double> IStorage::getWeights(const StructuralSvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetWeights(model);
}

std::vector<double> IStorage::getParameter(const StructuralSvmModel& model) {
  IStorageResultsLock lock(mutex_);
  return doGetParameter(model);
}

// The indices refer to the sample positions that getSamplePositions returns for the same peak
// list, so they mean little without them.
std::vector<std::uint64_t> IStorage::getIndices(const PeakList& peakList) {
  IStorageResultsLock lock(mutex_);
  return doGetIndices(peakList);
}

// The overload for ranges themselves; the others read the intervals used by a model or an
// analysis.
MzRange::Range IStorage::getRanges(const MzRange& mzRange) {
  IStorageResultsLock lock(mutex_);
  return doGetRanges(mzRange);
}

// Can be called for any component analysis, though among the add operations above only addPca
// supplies latent values and means. For the other kinds the result depends on doGetLatent.
std::vector<double> IStorage::getLatent(const ComponentAnalysis& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  return doGetLatent(componentAnalysis);
}

std::vector<double> IStorage::getMeans(const ComponentAnalysis& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  return doGetMeans(componentAnalysis);
}

std::int32_t IStorage::getSmoothingStrength(const ComponentAnalysis& componentAnalysis) {
  IStorageResultsLock lock(mutex_);
  return doGetSmoothingStrength(componentAnalysis);
}

ImageRecord IStorage::getImage(const OpticalImage& image) {
  IStorageResultsLock lock(mutex_);
  return doGetImage(image);
}

TransformMatrix IStorage::getWorld2Px(const OpticalImage& image) {
  IStorageResultsLock lock(mutex_);
  return doGetWorld2Px(image);
}

// Has to run before a range or an analysis is added on these positions, since those operations
// take a SamplePositions object rather than the numbers. copyMzRange calls it when the source lies
// in another file.
std::shared_ptr<SamplePositions> IStorage::addSamplePositions(const ObjectName& name,
                                                              const std::vector<double>& positions) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddSamplePositions(name.toString(), positions);
  emitObjectSignal(objectAdded, *object);
  return object;
}

double IStorage::getThreshold(const ThresholdMzRange& range) {
  IStorageResultsLock lock(mutex_);
  return doGetThreshold(range);
}

// The new threshold is not compared with the old one, so objectChanged goes out even when the
// value stays the same. A listener that sets the threshold again in response must guard against an
// endless round.
void IStorage::setThreshold(const ThresholdMzRange& range, double threshold) {
  IStorageResultsLock lock(mutex_);
  doSetThreshold(range, threshold);
  emitObjectSignal(objectChanged, range);
}

// Serves the kinds derived from ThresholdMzRange as well; for a hypothesis test these are the
// unadjusted p-values. The p-values of a correlation range are kept apart and come from
// getPValues.
std::vector<double> IStorage::getValues(const ThresholdMzRange& range) {
  IStorageResultsLock lock(mutex_);
  return doGetValues(range);
}

std::vector<double> IStorage::getPValues(const CorrelationMzRange& range) {
  IStorageResultsLock lock(mutex_);
  return doGetPValues(range);
}

double IStorage::getPValueThreshold(const CorrelationMzRange& range) {
  IStorageResultsLock lock(mutex_);
  return doGetPValueThreshold(range);
}

std::int32_t IStorage::getThresholdMode(const ThresholdMzRange& range) {
  IStorageResultsLock lock(mutex_);
  return doGetThresholdMode(range);
}

// Each setter is a change of its own with its own signal. Setting threshold, mode and joining one
// after the other therefore emits objectChanged three times, with intermediate states visible to
// listeners.
void IStorage::setThresholdMode(const ThresholdMzRange& range, std::int32_t mode) {
  IStorageResultsLock lock(mutex_);
  doSetThresholdMode(range, mode);
  emitObjectSignal(objectChanged, range);
}

bool IStorage::getJoinConsecutiveBins(const ThresholdMzRange& range) {
  IStorageResultsLock lock(mutex_);
  return doGetJoinConsecutiveBins(range);
}

void IStorage::setJoinConsecutiveBins(const ThresholdMzRange& range, bool join) {
  IStorageResultsLock lock(mutex_);
  doSetJoinConsecutiveBins(range, join);
  emitObjectSignal(objectChanged, range);
}

std::shared_ptr<Registration> IStorage::addRegistration(const std::vector<RegistrationSection>& sections,
                                                        const ObjectName& name) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddRegistration(sections, name.toString());
  emitObjectSignal(objectAdded, *object);
  return object;
}

std::vector<double> IStorage::getValues(const Normalization& normalization) {
  IStorageResultsLock lock(mutex_);
  return doGetValues(normalization);
}

double IStorage::getTargetValue(const Normalization& normalization) {
  IStorageResultsLock lock(mutex_);
  return doGetTargetValue(normalization);
}

// findNormalization searches this list after the lock has been released, so a normalisation added
// meanwhile is not seen by that search.
std::vector<std::shared_ptr<Normalization>> IStorage::getNormalizations() {
  IStorageResultsLock lock(mutex_);
  return doGetNormalizations();
}

// No check for an existing name is made at this level. If two normalisations with the same name
// are stored, findNormalization returns the one listed first, and the other has to be picked from
// getNormalizations.
std::shared_ptr<Normalization> IStorage::addNormalization(const ObjectName& name, const std::vector<double>& values,
                                                          double targetValue) {
  IStorageResultsLock lock(mutex_);
  auto object = doAddNormalization(name.toString(), values, targetValue);
  emitObjectSignal(objectAdded, *object);
  return object;
}

}  // namespace tavri::ms
