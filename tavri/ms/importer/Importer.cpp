/*
 * Turns a list of sources into one stored project by way of a builder. A run prepares and checks
 * the sources, streams their spectra into the builder, builds the storage and then adds regions,
 * mean spectra, normalizations and images to it. The spot maps tie these stages together: they
 * lead from a source's spot ids to stored indices, and spots skipped as empty are missing from
 * them. Norms and region sums are taken while the spectra are stored, so the regions concerned are
 * predicted before they are made. Errors reported to the callback and cancellation give a null
 * storage, while exceptions pass through.
 */
#include "tavri/ms/importer/Importer.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/ForwardCallback.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionPredefined.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrumStoreFunction.h"
#include "tavri/ms/MeanSpectrumSums.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/importer/AddAttributeOfRegion.h"
#include "tavri/ms/importer/AddMetaInformationStep.h"
#include "tavri/ms/importer/AttributeRegionsByName.h"
#include "tavri/ms/importer/ImportStatistics.h"
#include "tavri/ms/importer/NonConflictingAttributes.h"
#include "tavri/ms/importer/PostProcessStepList.h"
#include "tavri/ms/importer/renderTotalIonCountImage.h"
#include "tavri/ms/io/AttributeRegionImporter.h"
#include "tavri/ms/pipeline/Histograms.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tavri/ms/tools/ToolNormalization.h"
#include "tavri/utils/HsvColor.h"

namespace tavri::ms::importer {

namespace {

constexpr int kImporterSteps = 4;

// Seconds since the epoch as decimal text.
std::string importerNow() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

// The source regions' children as the region geometry takes them.
PolygonSet importerUniteChildren(const ms::Region& region) { return unitePolygonsOfRegions(region.getChildren()); }

// True when the run makes a sub-region of the region: a child not ignored, or one below an
// ignored child.
bool importerMakesChild(const Region& region) {
  return std::any_of(region.getChildren().begin(), region.getChildren().end(),
                     [](const std::shared_ptr<Region>& child) { return child->getIgnore() == 0 || importerMakesChild(*child); });
}

// The regions the run makes without sub-regions, as it walks them.
void importerCollectLeaves(const std::vector<std::shared_ptr<Region>>& regions, std::vector<const Region*>& leaves) {
  // If a kept region R has an ignored child whose own child K is kept, only K is collected: R gets
  // K as a sub-region. This is a forecast, as regions that turn out empty are not known yet;
  // createRegion copes with a wrong one.
  for (const auto& region : regions) {
    if (region->getIgnore() == 0 && !importerMakesChild(*region)) {
      leaves.push_back(region.get());
    } else {
      importerCollectLeaves(region->getChildren(), leaves);
    }
  }
}

// Empties the builder when it leaves scope: its threads may call into what the run owns.
struct ImporterBuilderReset {
  // A reference to the caller's pointer, so the caller sees it emptied too. Resetting it again
  // later does nothing.
  std::unique_ptr<Builder>& builder;
  ~ImporterBuilderReset() { builder.reset(); }
};

}  // namespace

Importer::Importer() = default;
Importer::~Importer() = default;
Importer::Importer(Importer&&) noexcept = default;
Importer& Importer::operator=(Importer&&) noexcept = default;

SourceId Importer::addSource(std::unique_ptr<Source> source) {
  TAVRI_ASSERT_NOT_NULL(source);
  sources_.push_back(std::move(source));
  // The handle is the source's address. It stays valid when the vector grows, because only the
  // owning pointers move.
  return sources_.back().get();
}

// The returned owner is dropped at once, which destroys the source.
void Importer::removeSource(SourceId id) { takeSource(id); }

std::unique_ptr<Source> Importer::takeSource(SourceId id) {
  // The transform goes with the source. Left behind, it could be picked up by a later source that
  // happens to be allocated at the same address.
  sourceTransforms_.erase(id);
  const auto found = std::find_if(sources_.begin(), sources_.end(),
                                  [id](const std::unique_ptr<Source>& source) { return source.get() == id; });
  if (found == sources_.end()) return {};
  auto source = std::move(*found);
  sources_.erase(found);
  return source;
}

void Importer::clearSources() {
  sources_.clear();
  sourceTransforms_.clear();
}

std::set<SourceId> Importer::getSources() const {
  std::set<SourceId> ids;
  for (const auto& source : sources_) ids.insert(source.get());
  return ids;
}

Source& Importer::getSource(SourceId id) const {
  // A handle is the source itself; the look-up only turns a stale or empty one into an error.
  const auto found = std::find_if(sources_.begin(), sources_.end(),
                                  [id](const std::unique_ptr<Source>& source) { return source.get() == id; });
  if (id == nullptr || found == sources_.end()) {
    throw std::runtime_error("Unable to find source with id = " +
                             std::to_string(reinterpret_cast<std::uintptr_t>(id)) + ".");
  }
  return **found;
}

std::set<SpotId> Importer::getSourceSpots(SourceId id) const { return collectAllSpots(getSource(id)); }

std::vector<std::shared_ptr<Attributes>> Importer::getSourceAttributes() const {
  std::vector<std::shared_ptr<Attributes>> attributes;
  attributes.reserve(sources_.size());
  for (const auto& source : sources_) attributes.push_back(source->getAttributes());
  return attributes;
}

const TransformMatrix& Importer::getSourceTransform(SourceId id) const {
  const auto found = sourceTransforms_.find(id);
  // The reference points either to the shared default or into the map, so it must not be kept
  // beyond the removal of the source.
  return found == sourceTransforms_.end() ? defaultTransform_ : found->second;
}

// The id is not checked against the sources; a transform may be stored for an id that none of them
// has.
void Importer::setSourceTransform(SourceId id, const TransformMatrix& transform) { sourceTransforms_[id] = transform; }

bool Importer::hasIdenticalMassAxes() const {
  std::vector<double> reference;
  for (const auto& source : sources_) {
    // One source without a common axis settles the answer, before a spectrum of it is looked for.
    if (!source->hasCommonMassAxis()) return false;
    auto axis = findFirstNonEmptySpectrum(*source).mzValues;
    // The first axis with values becomes the reference for the sources after it.
    if (reference.empty()) {
      reference = std::move(axis);
      continue;
    }
    // Exact equality on purpose: only the very same values may skip rebinning; NaN never matches.
    if (axis.size() != reference.size() || !std::equal(axis.begin(), axis.end(), reference.begin())) return false;
  }
  return true;
}

bool Importer::hasSameMassAxisType() const {
  // Without this, front() would be called on an empty vector; no sources count as agreeing.
  if (sources_.empty()) return true;
  const auto type = sources_.front()->getMassAxisDefinition().type;
  return std::all_of(sources_.begin(), sources_.end(), [type](const std::unique_ptr<Source>& source) {
    return source->getMassAxisDefinition().type == type;
  });
}

std::shared_ptr<IStorage> Importer::run(std::unique_ptr<Builder>& builder, Callback& callback) {
  try {
    // Early returns of runImport, such as a failed validation, come back here with the builder
    // still alive. Both ways out of this method release it, so the caller's pointer is empty after
    // a run whatever the outcome.
    auto storage = runImport(builder, callback);
    builder.reset();
    return storage;
  } catch (...) {
    builder.reset();
    throw;
  }
}

std::shared_ptr<IStorage> Importer::runImport(std::unique_ptr<Builder>& builder, Callback& callback) {
  TAVRI_ASSERT_NOT_NULL(builder);
  callback.status(0, kImporterSteps, "Validating import project");
  // The run reads the first source's spectra type and would build a project of nothing.
  if (sources_.empty()) {
    callback.error("The import has no sources.");
    return {};
  }
  MetaInformation importRecord;
  importRecord.enterGroup("Import");
  importRecord.setValue("Start time", importerNow());

  std::uint64_t totalSpots = 0;
  for (const auto& source : sources_) {
    // Each source is prepared before its spots are asked for. The total includes spots whose
    // spectra later prove empty, so it is an upper bound for what is stored.
    source->prepare();
    totalSpots += getSourceSpots(source.get()).size();
  }
  // The axes are compared only without rebinning; with it they may differ, and the comparison is
  // skipped.
  if (builder->getRebinning() == nullptr && !hasIdenticalMassAxes()) {
    callback.error("Datasets with non uniform mass axis can not be imported without rebinning.");
    return {};
  }
  const int spectraType = sources_.front()->getSpectraType();
  if (std::any_of(sources_.begin(), sources_.end(), [spectraType](const std::unique_ptr<Source>& source) {
        return source->getSpectraType() != spectraType;
      })) {
    callback.error("Incompatible spectra types detected: Line spectra can not be mixed with peak lists.");
    return {};
  }

  callback.status(0, kImporterSteps, "Importing spectra");
  std::vector<std::string> spotNames;
  spotNames.reserve(totalSpots);
  std::map<SourceId, SpotMap> spotMaps;
  // The norms and the mean spectra of the regions that read their own spectra, taken while
  // the builder stores the spectra: nothing is read back for them.
  auto meanSpectrumGroups = predictMeanSpectrumGroups();
  std::uint64_t memberships = 0;
  for (const auto& source : meanSpectrumGroups) {
    // A spot counts once for each region that holds it: two regions of 300 and 200 spots announce
    // 500 memberships even if they share 50. Announcing fewer could make addSpot throw in the
    // middle of the import.
    for (const Region* region : source.regions) memberships += region->getSpots().size();
  }
  ImportStatistics statistics(normalizations_, totalSpots, memberships);
  for (auto& source : meanSpectrumGroups) {
    // The group numbers run parallel to the regions, so position i in one vector belongs to
    // position i in the other.
    for (std::size_t i = 0; i < source.regions.size(); ++i) source.groups.push_back(statistics.addGroup());
  }
  // Set only after the groups are added, because the observer leaves out the sums when there are
  // none.
  builder->setSpectraObserver(statistics.observer());
  // Declared after the statistics and therefore destroyed before them. On an early return or an
  // exception the builder is gone before the object its observer points to.
  const ImporterBuilderReset resetBuilder{builder};
  if (!importSpectra(*builder, callback, totalSpots, spotMaps, spotNames, statistics, meanSpectrumGroups)) return {};

  ForwardCallback forward(callback, kImporterSteps, 1);
  const auto storage = builder->build(forward);
  if (forward.hasError() || callback.isCancelled() || !storage) return {};
  // Released as soon as the storage exists. The statistics are no longer filled from here on, so
  // the steps below can read them.
  builder.reset();

  for (const auto& entry : defaultMetaInformation_.getValues()) storage->setDefaultMetaValue(entry.first, entry.second);
  const auto region = storage->getRootRegion();
  TAVRI_ASSERT_NOT_NULL(storage);
  TAVRI_ASSERT_NOT_NULL(region);
  region->setMetaInformation(defaultMetaInformation_);
  region->setMetaValue("Color", "#ff0000");
  PredefinedAttributeRegions(storage).addPredefinedValues(region, PredefinedAttribute::DATE);

  const NonConflictingAttributes attributes(getSourceAttributes());
  // Done before the look-up by name is filled, since that is read back from the storage.
  io::AttributeRegionImporter(storage, attributes.getAttributes()).importAttributes();
  AttributeRegionsByName attributesByName;
  for (const auto& attribute : storage->getAttributeRegions()) {
    attributesByName.emplace(attribute->getName().toString(), attribute);
  }
  utils::HsvColor color{342.0, 1.0, 1.0};
  PostProcessStepList steps;
  steps.add(std::make_unique<AddMetaInformationStep>());
  steps.add(std::make_unique<AddAttributeOfRegion>(attributesByName));

  callback.status(2, kImporterSteps, "Creating regions");
  std::vector<std::shared_ptr<ThresholdMzRange>> peakLists;
  NoCallback quiet;
  // Counted by index because meanSpectrumGroups has its entries in the order of the sources.
  for (std::size_t s = 0; s < sources_.size(); ++s) {
    const auto& source = sources_[s];
    const SourceId id = source.get();
    const auto& spotMap = spotMaps[id];
    const auto indices = getStoredIndices(id, spotMap);
    // Its outline is its children's, set once they are made: none is made from its spots.
    const auto sourceRegion = region->createSubRegionWithPolygons(source->getName(), SpotList(indices), PolygonSet());
    sourceRegion->setColor(utils::nextHexColor(color));
    sourceRegion->setMetaInformation(source->getMetaInformation());
    for (const auto& child : source->getRegions()) {
      // The result is not needed here: the source's region stays, whether or not a child was made.
      createRegion(child, sourceRegion, spotMap, callback, getSourceTransform(id), steps, statistics,
                   meanSpectrumGroups[s]);
    }
    sourceRegion->setPolygons(importerUniteChildren(*sourceRegion));
    sourceRegion->calculateMeanSpectrum(quiet);
    // Only sources of spectra type 0 get a list of imported peaks, taken over their own stored
    // spots.
    if (source->getSpectraType() == 0) {
      pipeline::Histograms histograms;
      pipeline::setInputValue(SpotList(indices), histograms.spotListInput_);
      pipeline::setInputValue(source->getName() + ": Imported Peaks", histograms.saveNameInput_);
      pipeline::setInputValue(storage->getSpectraGroups(), histograms.spectraGroupInput_);
      pipeline::InputPort<std::shared_ptr<ThresholdMzRange>> peaks;
      pipeline::connectPorts(histograms.rangeOutput_, peaks);
      histograms.run(quiet);
      if (peaks.get() != nullptr) peakLists.push_back(*peaks.get());
    }
  }
  region->setPolygons(importerUniteChildren(*region));

  // A single list already covers the whole import; only several need a combined one.
  if (peakLists.size() > 1) {
    std::vector<double> sums;
    for (const auto& peaks : peakLists) {
      const auto values = peaks->getValues();
      // Lists may differ in length, so the sums grow to the longest and missing values count as 0:
      // {1, 2, 3} and {4, 5} give {5, 7, 3}.
      sums.resize(std::max(sums.size(), values.size()), 0.0);
      std::transform(values.begin(), values.end(), sums.begin(), sums.begin(), std::plus<double>());
    }
    const auto massAxis = storage->getSpectraGroups()->getGlobalMassAxis();
    // The last argument is one percent of the spots, but at least 1: 20000 spots give 200, and 50
    // spots give 1 instead of 0.5.
    const auto combined =
        storage->addThresholdMzRange(*massAxis, sums, ObjectName(region->getName().toString() + ": Imported Peaks"),
                                     std::max(static_cast<double>(totalSpots) * 0.01, 1.0));
    combined->setMetaValue("DataDescription", "Count");
    combined->setThresholdMode(1);
  }

  callback.status(2, kImporterSteps, "Calculating mean spectra");
  // A callback of its own, so that the check below sees errors of this calculation alone.
  NoCallback rootMean;
  region->calculateMeanSpectrum(rootMean);
  if (rootMean.hasError() || callback.isCancelled()) return {};

  if (normalizations_ != 0) {
    callback.status(2, kImporterSteps, "Calculating normalizations");
    forward.setStepOffset(3);
    tools::ToolNormalization normalization(storage, normalizations_, storage->getSpectraGroups(), "");
    // One name was added per stored spectrum, so the number of names is the number of norms to
    // keep. totalSpots would also count the spots skipped as empty.
    normalization.setSpotNorms(statistics.takeNorms(spotNames.size()));
    normalization.run(forward);
    if (forward.hasError() || callback.isCancelled()) return {};
  }

  callback.status(3, kImporterSteps, "Adding optical images");
  // Exactly one image is to carry the overview mark: the one given for the whole import or,
  // without it, the first image stored from a source.
  bool hasOverview = false;
  if (!overviewImage_.imageData.empty()) {
    const auto stored = storage->addOpticalImage(ObjectName("Overview Image"),
                                                 {overviewImage_.imageData, overviewImage_.imageType}, TransformMatrix(),
                                                 overviewImage_.world2Px, region->getSpots().toVector());
    stored->setMetaValue("Overview Image", "true");
    hasOverview = true;
  }
  for (const auto& source : sources_) {
    const SourceId id = source.get();
    const auto& spotMap = spotMaps[id];
    // Null when the storage has no normalization of that name; then no image is made.
    const auto ticNormalization = storage->findNormalization(ObjectName("Total Ion Count"));
    // A source without a single imported spectrum has nothing to picture.
    if (source->getOpticalImages().empty() && ticNormalization && !spotMap.empty()) {
      // The image is added to the source itself, so this must come before the loop below, which
      // stores it like the source's own images.
      addTotalIonCountImage(*source, *ticNormalization, *storage, spotMap);
    }
    const auto indices = getStoredIndices(id, spotMap);
    // An image's matrix starts from the source's own coordinates, while the project uses
    // transformed ones. Positions are therefore first taken back: with a source shifted by 10 in
    // x, project position 15 is looked up at 5.
    const auto toSource = invertTransform(getSourceTransform(id));
    for (const auto& image : source->getOpticalImages()) {
      auto world2Px = multiplyTransforms(image.world2Px, toSource);
      // Stored pixel positions count from 1.
      world2Px(0, 3) -= 1.0;
      // Index 3 is the translation column, so the matrix now yields pixel numbers lower by one in
      // x and y: 5 becomes 4.
      world2Px(1, 3) -= 1.0;
      const auto stored = storage->addOpticalImage(ObjectName(image.getStem()), {image.imageData, image.imageType},
                                                   TransformMatrix(), world2Px, indices);
      if (!hasOverview) {
        stored->setMetaValue("Overview Image", "true");
        hasOverview = true;
      }
    }
  }

  callback.status(4, kImporterSteps, "Adding global meta information");
  storage->setGlobalMetaInformation(globalMetaInformation_);
  std::string joinedNames;
  // The names stand in the order of storing, each followed by a comma, so A and B give "A,B,". An
  // empty import gives an empty text.
  for (const auto& name : spotNames) joinedNames += name + ",";
  MetaInformation spotInformation;
  spotInformation.setValue("Spot Names", joinedNames);
  spotInformation.enterGroup("Dornet importer");
  spotInformation.setValue("SpotNames", joinedNames);
  spotInformation.leaveGroup();
  spotInformation.setValue("SpectraType", spectraType == 1 ? "LineSpectrum" : "Peaks");
  storage->setGlobalMetaInformation(spotInformation);

  callback.status(4, kImporterSteps, "Adding Custom Sources Data");
  for (const auto& source : sources_) source->addCustomData(*storage, spotMaps[source.get()]);
  // A check of what a source read (its file's digest, taken beside the spectra's read) has had
  // every step since the spectra to catch up: only a project it passes is finished.
  for (const auto& source : sources_) {
    // Returning here leaves the finish mark below unwritten, so the project stays marked as
    // unfinished although its spectra are stored.
    if (!source->finishReading(callback)) return {};
  }

  importRecord.setValue("End time", importerNow());
  // Leaves the "Import" group first, so that the finish mark is stored outside it.
  importRecord.leaveGroup();
  // The last write of the run: until it is flushed, a kill leaves a project that opening
  // refuses as unfinished.
  importRecord.setValue(kImportFinishedKey, "true");
  storage->setGlobalMetaInformation(importRecord);
  storage->flush();
  callback.finished();
  return storage;
}

std::vector<Importer::SourceGroups> Importer::predictMeanSpectrumGroups() const {
  // One entry per source, even for a source without regions, so that an index fits both vectors.
  // The region pointers are borrowed from the sources, which must stay in place during the run.
  std::vector<SourceGroups> groups(sources_.size());
  for (std::size_t s = 0; s < sources_.size(); ++s) importerCollectLeaves(sources_[s]->getRegions(), groups[s].regions);
  return groups;
}

// Feeds the spectra to the builder source by source and records for each stored one its index, its
// name and its groups. Returns false when the builder refuses a spectrum, after reporting the
// error, or when the user cancels.
bool Importer::importSpectra(Builder& builder, Callback& callback, std::uint64_t totalSpots,
                             std::map<SourceId, SpotMap>& spotMaps, std::vector<std::string>& spotNames,
                             ImportStatistics& statistics, const std::vector<SourceGroups>& groups) {
  std::uint64_t counter = 0;
  // One spectrum's memory, refilled from spectrum to spectrum (the builder takes what it holds
  // and gives memory of its own back).
  ImportedSpectrum spectrum;
  // The m/z values are requested only for rebinning. Without it the axes have already been found
  // identical.
  const bool withMzValues = builder.getRebinning() != nullptr;
  std::vector<std::size_t> members;
  for (std::size_t s = 0; s < sources_.size(); ++s) {
    const auto& source = sources_[s];
    const SourceId id = source.get();
    callback.status(0, kImporterSteps, "Importing spectra of " + source->getName());
    auto& spotMap = spotMaps[id];
    // Maps a source's raster ids to the builder's numbers. A raster is added with its first
    // spectrum that has intensities, so rasters with nothing but empty spectra never reach the
    // builder.
    std::map<RasterId, std::uint64_t> rasters;
    // The spots of each group and how far the spots imported have come through them.
    const auto& sourceGroups = groups[s];
    // Spots and group members both come in ascending order, so each cursor only moves forward and
    // no search per spot is needed. For a group {2, 5, 9}, spot 3 moves the cursor from 2 to 5
    // without a match, and spot 5 then matches.
    std::vector<std::set<SpotId>::const_iterator> cursors;
    for (const Region* region : sourceGroups.regions) cursors.push_back(region->getSpots().begin());
    for (const SpotId spot : getSourceSpots(id)) {
      source->readSpectrum(spot, spectrum, withMzValues);
      if (spectrum.intensities.empty()) {
        callback.warning("Skipping empty spectrum " + std::to_string(spot) + " of source " + source->getName());
        // Skipped before anything is recorded: the statistics, the names and the builder must
        // count the same spectra, or later spots would get the wrong groups and names.
        continue;
      }
      auto raster = rasters.find(spectrum.rasterId);
      if (raster == rasters.end()) {
        const auto step = source->getRasterStep(spectrum.rasterId);
        const auto rasterTransform = source->getRasterTransform(spectrum.rasterId);
        // emplace leaves a transform that was set untouched and enters a default one otherwise.
        const auto& sourceTransform = sourceTransforms_.emplace(id, TransformMatrix()).first->second;
        raster = rasters.emplace(spectrum.rasterId,
                                 builder.addRaster(multiplyTransforms(sourceTransform, rasterTransform), step))
                     .first;
      }
      members.clear();
      for (std::size_t g = 0; g < cursors.size(); ++g) {
        const auto& spots = sourceGroups.regions[g]->getSpots();
        while (cursors[g] != spots.end() && *cursors[g] < spot) ++cursors[g];
        if (cursors[g] != spots.end() && *cursors[g] == spot) members.push_back(sourceGroups.groups[g]);
      }
      // Must come before the spectrum goes to the builder, whose threads may look up its groups as
      // soon as they have it.
      statistics.addSpot(members);
      spotNames.push_back(spectrum.spotName);
      try {
        spotMap[spot] = builder.addSpectrumSwapping(raster->second, spectrum.x, spectrum.y, spectrum.mzValues,
                                                    spectrum.intensities);
      } catch (const std::invalid_argument& refused) {
        // A source trusted on one sample spectrum may still hold one of another length.
        callback.error("Spectrum " + std::to_string(spot) + " of source " + source->getName() +
                       " cannot be imported: " + refused.what());
        return false;
      }
      ++counter;
      // With 2000 spots the 500th stored spectrum reports 25 percent. Skipped spots are not
      // counted, so the last report can stay below 100.
      if (counter % 50 == 0) callback.progress(100.0 / static_cast<double>(totalSpots) * static_cast<double>(counter));
      if (callback.isCancelled()) return false;
    }
  }
  return true;
}

// Makes the region and its descendants below the parent and tells whether any region was made. The
// caller needs that answer to decide if the sums taken during the import may serve as its mean
// spectrum.
bool Importer::createRegion(const std::shared_ptr<Region>& region, const std::shared_ptr<ms::Region>& parent,
                            const SpotMap& spotMap, Callback& callback, const TransformMatrix& transform,
                            const PostProcessStepList& steps, const ImportStatistics& statistics,
                            const SourceGroups& groups) const {
  // An ignored region is left out, but its children are not: they are attached to the parent
  // instead.
  if (region->getIgnore() != 0) {
    bool made = false;
    for (const auto& child : region->getChildren()) {
      // The call stands before the "or" on purpose; the other way round, the first child made
      // would keep the remaining ones from being created.
      made = createRegion(child, parent, spotMap, callback, transform, steps, statistics, groups) || made;
    }
    return made;
  }
  std::vector<std::uint64_t> indices;
  for (const SpotId spot : region->getSpots()) {
    const auto found = spotMap.find(spot);
    // Spots skipped as empty have no stored index and drop out here.
    if (found != spotMap.end()) indices.push_back(found->second);
  }
  if (indices.empty()) {
    callback.warning("Region \"" + parent->getName().toString() + "/" + region->getName() +
                     "\" is empty and will not be imported.");
    // Returns before the children are visited, so the whole branch below a region without stored
    // spots is left out.
    return false;
  }
  callback.status(2, kImporterSteps, "Creating Region '" + region->getName() + "'");
  // A copy is transformed, so the source's region keeps its polygons in the source's coordinates.
  auto polygons = region->getPolygons();
  polygons.transformed(transform);
  const auto created = parent->createSubRegionWithPolygons(region->getName(), SpotList(indices), polygons);
  bool madeChild = false;
  for (const auto& child : region->getChildren()) {
    madeChild = createRegion(child, created, spotMap, callback, transform, steps, statistics, groups) || madeChild;
  }
  steps.applyAll(region, created);
  ForwardCallback meanSpectrum(callback, kImporterSteps, 2);
  // Without a sub-region its mean spectrum is the sum over its own spectra in spot order, as
  // the statistics took it while they were stored.
  const auto group = std::find(groups.regions.begin(), groups.regions.end(), region.get());
  // Null when a sub-region was made, when the region was not predicted as a leaf, or when its sums
  // were not kept. The position found in regions also picks the group number.
  const MeanSpectrumSums* sums =
      madeChild || group == groups.regions.end() ? nullptr : statistics.getSums(groups.groups[group - groups.regions.begin()]);
  const auto missing = created->getNormalizationsWithoutMeanSpectrum();
  // The sums are used only if they cover exactly the stored spots and the sole mean spectrum still
  // missing is the one without normalization. A region of 120 stored spots with 118 spectra in its
  // sums takes the other branch.
  if (sums != nullptr && statistics.getCount(groups.groups[group - groups.regions.begin()]) == indices.size() &&
      missing.size() == 1 && missing.front() == nullptr) {
    meanSpectrum.status(0, 0, "Calculating mean spectrum for " + created->getName().toString());
    std::vector<double> mean;
    std::vector<double> variances;
    sums->finish(indices.size(), mean, variances);
    const MeanSpectrumStoreFunction store(*created);
    store(nullptr, mean, variances, sums->getMaximum(), "MeanSpectrum", created->getSpots());
    meanSpectrum.finished();
  } else {
    // The general way, for regions with sub-regions and wherever the sums do not fit.
    created->calculateMeanSpectrum(meanSpectrum);
  }
  return true;
}

// Renders the picture from the normalization's values at the stored spots and adds it to the
// source as an optical image.
void Importer::addTotalIonCountImage(Source& source, const Normalization& normalization, IStorage& storage,
                                     const SpotMap& spotMap) const {
  TransformMatrix pixelToWorld;
  const auto record = renderTotalIonCountImage(storage.getRegistration(), normalization.getValues(), spotMap, pixelToWorld);
  // A source's images put the centre of pixel (i, j) at (i + 1, j + 1), in the source's own world.
  TransformMatrix oneBased;
  // Takes the one-based pixel positions back to the zero-based ones of the rendering: (1, 1)
  // becomes (0, 0).
  oneBased(0, 3) = -1.0;
  oneBased(1, 3) = -1.0;
  // Applied from right to left: one-based pixel to rendered pixel, then to the project's world,
  // then back into the source's own world.
  const auto transform = multiplyTransforms(invertTransform(getSourceTransform(&source)),
                                            multiplyTransforms(pixelToWorld, oneBased));
  source.addOpticalImage(SourceOpticalImage(source.getName(), transform, record));
}

// Lists the stored indices of a source's spots in ascending order of spot id, leaving out those
// that were never stored.
std::vector<std::uint64_t> Importer::getStoredIndices(SourceId id, const SpotMap& spotMap) const {
  std::vector<std::uint64_t> indices;
  for (const SpotId spot : getSourceSpots(id)) {
    const auto found = spotMap.find(spot);
    if (found != spotMap.end()) indices.push_back(found->second);
  }
  return indices;
}

}  // namespace tavri::ms::importer
