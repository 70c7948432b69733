/*
 * Presents an open project as an import source. The constructor reads the optical images, the
 * region tree, the attribute definitions and the provenance metadata up front, while spectra, mass
 * axis and raster geometry are fetched from the storage on each request. Spot ids are the
 * project's own, so an id taken from a region goes straight to the registration and the spectra
 * group. Raster ids are the registration's measurement raster indexes, converted between signed
 * and unsigned. At the end of an import, addCustomData copies the project's m/z ranges into the
 * new storage.
 */
#include "tavri/ms/importer/StorageSource.h"

#include <algorithm>
#include <boost/numeric/interval.hpp>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "tavri/Assert.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/importer/SourceVisitor.h"
#include "tavri/ms/importer/StorageAttributes.h"
#include "tavri/ms/importer/StorageSourceRegion.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer {

namespace {

// Runs while the base class is initialised, before any member, so its null check also covers the
// constructor's later use of storage->getRegistration(). A file "/data/liver.tvl" gives "liver".
std::string storageSourceName(const std::shared_ptr<IStorage>& storage) {
  TAVRI_ASSERT_NOT_NULL(storage);
  std::filesystem::path path(utils::utf8ToLocal8Bit(storage->getFileName()));
  return utils::local8BitToUtf8(path.make_preferred().stem().string());
}

// Works from the leaves upwards, because a region takes its finished children in its constructor.
std::shared_ptr<Region> storageSourceRegionTree(const std::shared_ptr<ms::Region>& stored) {
  std::vector<std::shared_ptr<Region>> children;
  for (const auto& subRegion : stored->getSubRegions()) {
    children.push_back(storageSourceRegionTree(subRegion));
  }
  auto region = std::make_shared<StorageSourceRegion>(stored, stored->getId(), stored->getPolygons(), std::move(children));
  region->setName(stored->getName().toString());
  const SpotList spots = stored->getSpots();
  // The set puts the ids in ascending order and drops duplicates.
  region->setSpots(std::set<SpotId>(spots.begin(), spots.end()));
  region->setColor(stored->getMetaValue("Color"));
  return region;
}

// Reads the project's one global axis afresh on every call; nothing is cached here.
std::vector<double> storageSourceMassAxis(IStorage& storage) {
  const std::shared_ptr<SpectraGroup> spectraGroup = storage.getSpectraGroups();
  TAVRI_ASSERT_NOT_NULL(spectraGroup);
  std::vector<double> positions;
  spectraGroup->getGlobalMassAxis()->getPositions(positions);
  return positions;
}

// A grid coordinate rounded half up; a negative one has no grid position.
std::uint64_t storageSourceGridIndex(double value, SpotId spot) {
  // Coordinates that come out of an inverted transform can miss a whole number slightly, and a
  // plain cast would turn 2.9999 into 2. Here it gives 3, and -0.3 still gives 0, while -0.6 gives
  // -1 and is refused, as a negative value has no unsigned form.
  const double rounded = std::floor(value + 0.5);
  if (rounded < 0) {
    throw std::runtime_error("Spot " + std::to_string(spot) + " lies before the origin of its raster");
  }
  return static_cast<std::uint64_t>(rounded);
}

}  // namespace

StorageSource::StorageSource(const std::shared_ptr<IStorage>& storage)
    : Source(storageSourceName(storage)),
      storage_(storage),
      registration_(storage->getRegistration()),
      attributes_(std::make_shared<StorageAttributes>(storage)) {
  TAVRI_ASSERT_NOT_NULL(registration_);
  readOpticalImages();
  const std::shared_ptr<ms::Region> root = storage_->getRootRegion();
  TAVRI_ASSERT_NOT_NULL(root);
  const std::shared_ptr<Region> tree = storageSourceRegionTree(root);
  // The root stands for the whole project only when it has no sub-regions; otherwise its direct
  // children become the top-level regions.
  regions_ = tree->getChildren().empty() ? std::vector<std::shared_ptr<Region>>{tree} : tree->getChildren();
  // Has to follow the check of the root above, since it uses the root region without testing it
  // again.
  writeMetaInformation();
}

StorageSource::~StorageSource() = default;

void StorageSource::readOpticalImages() {
  std::vector<std::shared_ptr<OpticalImage>> images = storage_->getOpticalImages();
  // The marked overview comes first, so the import shows it as the source's picture.
  const auto overview = std::find_if(images.begin(), images.end(), [](const std::shared_ptr<OpticalImage>& image) {
    return image->getMetaValue("Overview Image") == "true";
  });
  if (overview != images.end()) {
    // Moves the overview to the front and keeps the order of the others: A, B, O, C becomes O, A,
    // B, C. If several images are marked, only the first one moves.
    std::rotate(images.begin(), overview, overview + 1);
  }
  for (const auto& image : images) {
    // The project stores world-to-pixel, but SourceOpticalImage expects pixel-to-world, hence the
    // inverse. A singular transform ends the construction with an exception.
    opticalImages_.emplace_back(image->getName().toString(), invertTransform(image->getWorld2Px()),
                                image->getImageData());
  }
}

void StorageSource::writeMetaInformation() {
  // Provenance that the project's regions carry from their own imports stays visible.
  for (const auto& region : storage_->getRootRegion()->getSubRegions()) {
    const MetaInformation regionMeta = region->getMetaInformation();
    if (!regionMeta.hasGroup("Source")) continue;
    const std::string prefix = "Source/Region \"" + region->getName().toString() + "\" imported from/";
    // The first value for a key wins: two sub-regions with the same name share a prefix, and the
    // later one only adds the keys still missing.
    const auto insert = [this](const std::string& key, const std::string& value) {
      if (metaInformation_.getValues().count(key) == 0) metaInformation_.setValue(key, value);
    };
    for (const auto& [key, value] : regionMeta.getValues()) {
      // Searching from position 0 matches only at the start of the key, and 7 is the length of
      // "Source/". For a region "A", "Source/File" becomes "Source/Region "A" imported from/File".
      if (key.rfind("Source/", 0) == 0) insert(prefix + key.substr(7), value);
    }
    // Comes after the copied keys, so a "Source/Importer" that the region already carries takes
    // precedence over its "Produced by".
    insert(prefix + "Importer", regionMeta.getValue("Produced by"));
  }
  metaInformation_.setValue("Source/File", storage_->getFileName());
  metaInformation_.setValue("Source/Name", "StorageSource");
  metaInformation_.setValue("Source/Description", "Tavri .tvl file");
  metaInformation_.setValue("Source/Number of spectra in dataset", std::to_string(getNumberOfSpectra()));
}

std::uint64_t StorageSource::getNumberOfSpectra() const { return storage_->getRootRegion()->getSpots().size(); }

ImportedSpectrum StorageSource::getSpectrum(SpotId spot) const {
  const std::shared_ptr<SpectraGroup> spectraGroup = storage_->getSpectraGroups();
  TAVRI_ASSERT_NOT_NULL(spectraGroup);
  const std::int32_t raster = registration_->getMeasurementRasterIndex(spot);
  // Stopped here because the cast to the unsigned RasterId below would turn -1 into a huge but
  // valid-looking id.
  if (raster < 0) {
    throw std::runtime_error("Spot " + std::to_string(spot) + " lies in no measurement raster");
  }
  // The registration knows a spot by its world coordinate; the inverse of its raster's
  // pixel-to-world transform leads back to the grid cell.
  const math::HomogeneousPoint grid = multiplyTransform(invertTransform(registration_->getPixelToWorld(raster)),
                                                        registration_->getCoordinate(spot));
  // The m/z values come from the global axis, since the spectra group is asked only for this
  // spot's intensities. Grid component 1 is passed before component 0; swapping them would
  // transpose the raster.
  return ImportedSpectrum(storageSourceMassAxis(*storage_), spectraGroup->getSpectrum(spot), "Spectrum",
                          static_cast<RasterId>(raster), storageSourceGridIndex(grid(1), spot),
                          storageSourceGridIndex(grid(0), spot));
}

// The index is not needed, as all spectra share the global axis. First and last value serve as the
// bounds, which relies on the axis being in ascending order.
SourceMassAxis StorageSource::getSpectrumMassRange(std::uint64_t) const {
  const std::vector<double> axis = storageSourceMassAxis(*storage_);
  if (axis.empty()) return SourceMassAxis();
  return SourceMassAxis(axis.front(), axis.back(), axis.size());
}

// Only the exact text "Peaks" means peak lists; any other value counts as line spectra.
int StorageSource::getSpectraType() const {
  return storage_->getGlobalMetaInformation().getValue("SpectraType") == "Peaks" ? 0 : 1;
}

TransformMatrix StorageSource::getRasterTransform(RasterId raster) const {
  return registration_->getPixelToWorld(static_cast<std::int32_t>(raster));
}

std::pair<std::uint64_t, std::uint64_t> StorageSource::getRasterStep(RasterId raster) const {
  std::uint64_t found = 0;
  for (const std::uint64_t spot : storage_->getRootRegion()->getSpots()) {
    // The registration gives sizes by spot and not by raster, so the first spot found on the
    // raster stands for all of it.
    if (registration_->getMeasurementRasterIndex(spot) == static_cast<std::int32_t>(raster)) {
      found = spot;
      break;
    }
  }
  const std::vector<double> size = registration_->getSpotSize(found);
  // The cast drops fractions, so a size of 12.5 becomes 12; at() throws if there are fewer than
  // two values.
  return {static_cast<std::uint64_t>(size.at(0)), static_cast<std::uint64_t>(size.at(1))};
}

std::string StorageSource::getFileName() const { return storage_->getFileName(); }

void StorageSource::accept(SourceVisitor& visitor) const { visitor.visit(*this); }

// Hands out the same object on every call, unlike the default in Source.
std::shared_ptr<Attributes> StorageSource::getAttributes() const { return attributes_; }

void StorageSource::addCustomData(IStorage& storage, const std::map<SpotId, std::uint64_t>&) {
  for (const auto& range : storage_->getMzRanges()) {
    TAVRI_ASSERT_NOT_NULL(range);
    const std::shared_ptr<MzRange> copy = storage.copyMzRange(*range);
    TAVRI_ASSERT_NOT_NULL(copy);
    // Tells apart ranges that come from different sources: "Lipids" from the source "liver"
    // becomes "liver: Lipids". A name given to the source by setName before this call is the one
    // used.
    copy->setName(getName() + ": " + copy->getName().toString());
  }
}

}  // namespace tavri::ms::importer
