/*
 * Creates project regions from the region tree the wizard pages left in the model. The target
 * region's outline and spots are read once; then a depth-first walk maps each outline into the
 * project, clips it to its parent, picks the parent's spots inside it and creates the region
 * before going on to its children. A running count goes down and back up the recursion to drive
 * the progress. Attributes are made before the regions, and the image is stored last, because it
 * needs the spots of what was created. Cancelling or an error ends the work before the image is
 * added.
 */
#include "Importer/RegionImport/RegionImporter.h"

#include <exception>
#include <string>
#include <vector>

#include "Importer/RegionImport/RegionImportModel.h"
#include "tavri/Assert.h"
#include "tavri/Callback.h"
#include "tavri/ForwardCallback.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionValueType.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/PolygonTreeNode.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/io/AttributeRegionImporter.h"
#include "tavri/utils/Logger.h"

namespace {

using tavri::ms::io::ImportedRegion;

const tavri::utils::Logger regionImporterLog("RegionImporter");

// A spot's id with its position in world coordinates, kept together so that the point test needs
// no further look-up in the registration.
struct RegionImporterSpot {
  std::uint64_t spot;
  double x;
  double y;
};

// A parent as the import walks it: its outline and its spots with their world coordinates,
// read once, so that the sub-regions test only the spots their parent kept.
struct RegionImporterParent {
  std::shared_ptr<tavri::ms::Region> region;
  tavri::ms::PolygonSet outline;
  std::vector<RegionImporterSpot> spots;
};

// Collects the starting point of the walk from a region already in the project. The region, its
// storage and the registration must exist; each is asserted before use. Coordinate 0 is x and
// coordinate 1 is y.
RegionImporterParent regionImporterParentOf(const std::shared_ptr<tavri::ms::Region>& region) {
  TAVRI_ASSERT_NOT_NULL(region);
  const auto storage = region->getStorage();
  TAVRI_ASSERT_NOT_NULL(storage);
  const auto registration = storage->getRegistration();
  TAVRI_ASSERT_NOT_NULL(registration);
  RegionImporterParent parent{region, region->getPolygons(), {}};
  const tavri::ms::SpotList spots = region->getSpots();
  parent.spots.reserve(spots.size());
  for (const std::uint64_t spot : spots) {
    const auto coordinate = registration->getCoordinate(spot);
    parent.spots.push_back({spot, coordinate(0), coordinate(1)});
  }
  return parent;
}

std::string regionImporterName(const ImportedRegion& data) {
  return data.getMetaInformation().getValue("name");
}

// What the region takes over of the file's meta information: not the object type, not the
// cached area and rasters of the source project's spots, no attribute references of the
// source project (values arrive through the attribute values).
tavri::ms::MetaInformation regionImporterMeta(const ImportedRegion& data) {
  // Copies entry by entry and leaves the source as it is. The last test matches a prefix: a key
  // "Attributes" or "Attributes/1" is dropped, while "MyAttributes" is kept.
  tavri::ms::MetaInformation meta;
  for (const auto& [key, value] : data.getMetaInformation().getValues()) {
    if (key == "type" || key == "Area" || key == "Rasters" || key.rfind("Attributes", 0) == 0) continue;
    meta.setValue(key, value);
  }
  return meta;
}

// Reports percent: 3 regions done of 8 give 37.5. The total must not be zero, which countRegions
// ensures by counting the region it is given.
void regionImporterProgress(tavri::Callback& callback, std::uint64_t next, std::uint64_t total) {
  callback.progress(100.0 / static_cast<double>(total) * static_cast<double>(next));
}

// The spots of the candidates inside the outline, in their order.
std::vector<RegionImporterSpot> regionImporterSpotsInside(const tavri::ms::PolygonSet& outline,
                                                          const std::vector<RegionImporterSpot>& candidates,
                                                          tavri::Callback& callback) {
  tavri::ForwardCallback treeCallback(callback, 1, 0);
  const tavri::ms::PolygonTree tree = tavri::ms::buildPolygonTree(outline, treeCallback);
  callback.status(1, 1, "Importing region");
  // The tree truncates coordinates × 1000 to integers: the box gets a margin beyond that.
  const auto box = outline.getBoundingBox();
  // An outline with box x 10 and width 5 gives the limits 9.998 and 15.002. The box only discards
  // distant spots cheaply; a spot within the margin is still decided by the tree, so a wider
  // margin costs time but changes no result, while a narrower one could lose spots at the edge.
  const double margin = 0.002;
  const double left = box.x - margin;
  const double right = box.x + box.width + margin;
  const double bottom = box.y - margin;
  const double top = box.y + box.height + margin;
  std::vector<RegionImporterSpot> kept;
  for (const auto& candidate : candidates) {
    if (candidate.x < left || candidate.x > right || candidate.y < bottom || candidate.y > top) continue;
    if (tree.contains(tavri::ms::PolygonSet::Point{candidate.x, candidate.y})) kept.push_back(candidate);
  }
  return kept;
}

// Handles one region and everything below it. The number answered is handed to the next sibling as
// its start: with 0 done, a region with two childless sub-regions becomes 1, the sub-regions 2 and
// 3, and 3 is returned. A null region means that nothing was created here, and the sub-regions are
// then not visited.
std::pair<std::uint64_t, std::shared_ptr<tavri::ms::Region>> regionImporterImport(
    const RegionImporterParent& parent, const ImportedRegion& data, const tavri::ms::TransformMatrix& transform,
    std::uint64_t done, std::uint64_t total, tavri::Callback& callback) {
  const std::uint64_t next = done + 1;
  // Asked once per region, before any work on it, so a cancel takes effect between regions and
  // never leaves one half made.
  if (callback.isCancelled()) return {next, nullptr};
  const std::string name = regionImporterName(data);
  if (!tavri::ms::ObjectName::isValid(name)) {
    // A nameless region cannot become a project region; the others go on.
    callback.warning("A region without name and its subregions have not been imported.");
    regionImporterProgress(callback, next, total);
    return {next, nullptr};
  }
  const auto storage = parent.region->getStorage();
  TAVRI_ASSERT_NOT_NULL(storage);

  RegionImporterParent region;
  // Works on a copy, since the transform and the clipping change the outline in place. The
  // transform must come first: the parent's outline is already in project coordinates, the file's
  // is not.
  region.outline = data.getPolygons();
  region.outline.transformed(transform);
  // A region never reaches beyond its parent.
  region.outline.intersect(parent.outline);
  region.spots = regionImporterSpotsInside(region.outline, parent.spots, callback);
  // Tested before the region is created, so the project never receives an empty one. Sub-regions
  // choose from these spots alone and could not find any either.
  if (region.spots.empty()) {
    callback.warning("No spots for region " + name);
    regionImporterProgress(callback, next, total);
    return {next, nullptr};
  }
  std::vector<std::uint64_t> spots;
  spots.reserve(region.spots.size());
  for (const auto& spot : region.spots) spots.push_back(spot.spot);
  // The clipped outline is stored, not the one from the file, so the outline and the spots of the
  // new region agree.
  region.region = parent.region->createSubRegionWithPolygons(name, tavri::ms::SpotList(std::move(spots)),
                                                             region.outline);
  region.region->setMetaInformation(regionImporterMeta(data));
  // The region has to exist by now, because each value is attached to it.
  for (const auto& value : data.getAttributeValues()) importAttributeValue(storage, value, region.region);
  regionImporterProgress(callback, next, total);

  // Sub-regions are clipped to, and take their spots from, the region just made.
  std::uint64_t count = next;
  for (const auto& child : data.getSubRegions()) {
    // Only the count is taken over. A skipped sub-region has already reported its own warning and
    // does not undo this region or stop its siblings.
    count = regionImporterImport(region, child, transform, count, total, callback).first;
  }
  return {count, region.region};
}

// Holds back the project's per-object signals while the import runs, on every way out.
class RegionImporterBulkChange {
public:
  explicit RegionImporterBulkChange(std::shared_ptr<tavri::ms::IStorage> storage) : storage_(std::move(storage)) {
    storage_->setBulkChange(true);
  }
  ~RegionImporterBulkChange() {
    // An exception that leaves a destructor ends the program, so a failure here is logged instead
    // of passed on.
    try {
      storage_->setBulkChange(false);
    } catch (const std::exception& e) {
      regionImporterLog.error() << "Closing the bulk change failed: " << e.what();
    }
  }
  RegionImporterBulkChange(const RegionImporterBulkChange&) = delete;
  RegionImporterBulkChange& operator=(const RegionImporterBulkChange&) = delete;

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
};

}  // namespace

void importRegions(const RegionImportModel& model, tavri::Callback& callback) {
  callback.status(0, 0, "Importing Regions");
  const auto target = std::dynamic_pointer_cast<tavri::ms::Region>(model.getTargetRegion());
  TAVRI_ASSERT_NOT_NULL(target);
  const auto storage = target->getStorage();
  TAVRI_ASSERT_NOT_NULL(storage);
  const auto& importData = model.getImportData();
  TAVRI_ASSERT_NOT_NULL(importData);
  // Lives until the function is left, by return or by exception. It comes after the null checks
  // because its constructor already uses the storage.
  const RegionImporterBulkChange bulkChange(storage);

  const tavri::ms::TransformMatrix transform = model.getRegionTransform();
  // World to pixels of the file's image: W · T⁻¹, the inverse of pixelToWorld. Taken before any
  // region or attribute is made, so that an alignment without inverse leaves the project as it was.
  tavri::ms::TransformMatrix world2Px;
  if (!model.getImageKnown()) {
    world2Px = tavri::ms::multiplyTransforms(importData->getWorld2Px(), tavri::ms::invertTransform(transform));
  }
  // Comes before the regions so that their values find the file's attribute definitions already in
  // the project.
  importAttributeRegions(model);
  const RegionImporterParent parent = regionImporterParentOf(target);
  const ImportedRegion& root = model.getRoot();
  const std::uint64_t total = countRegions(root);
  tavri::ms::SpotList spots;
  // With a new region, the synthetic root itself becomes a region below the target, carrying the
  // name from the target page, and the selected regions go below it. Otherwise the root is passed
  // over and its children go straight below the target.
  if (model.getCreateNewRegion()) {
    const auto region = regionImporterImport(parent, root, transform, 0, total, callback).second;
    if (region) {
      spots = region->getSpots();
    } else if (!callback.isCancelled()) {
      // The root was the only entry into the tree, so without it nothing exists that the image
      // could belong to.
      callback.error("None of the regions were imported");
      return;
    }
  } else {
    for (const auto& child : root.getSubRegions()) {
      const auto region = regionImporterImport(parent, child, transform, 0, total, callback).second;
      if (callback.isCancelled()) break;
      if (region) {
        // The spots of the top regions are enough for the image, as every sub-region takes its
        // spots from its parent.
        spots.add(region->getSpots().toVector());
      } else if (tavri::ms::ObjectName::isValid(regionImporterName(child))) {
        // A nameless region was already reported during the walk; this message would have no name
        // to show for it.
        callback.warning(regionImporterName(child) + " and its subregions have not been imported.");
      }
    }
  }
  if (callback.isCancelled()) {
    // Said in the summary: a cancelled import is no success, and what was made stays.
    callback.warning("The import was cancelled; the regions imported before stay in the project.");
    return;
  }
  if (callback.hasError()) return;
  // A known image needs no second copy, and world2Px was left unset above for the same case.
  if (!model.getImageKnown()) {
    storage->addOpticalImage(tavri::ms::ObjectName(model.getFileName()),
                             tavri::ms::ImageRecord{importData->getImageData(), importData->getImageType()},
                             tavri::ms::TransformMatrix(), world2Px, spots.toVector());
  }
  callback.finished();
}

void importAttributeRegions(const RegionImportModel& model) {
  tavri::ms::io::AttributeRegionImporter(model.getStorage(), model.getImportData()).importAttributes();
}

// An entry for a single region: it reads the parent's outline and all its spots anew on each call,
// while the recursion passes on what it has already filtered.
std::pair<std::uint64_t, std::shared_ptr<tavri::ms::Region>> importRegion(
    const std::shared_ptr<tavri::ms::Region>& parent, const ImportedRegion& data,
    const tavri::ms::TransformMatrix& transform, std::uint64_t done, std::uint64_t total, tavri::Callback& callback) {
  return regionImporterImport(regionImporterParentOf(parent), data, transform, done, total, callback);
}

// A region with two sub-regions, one of which has a sub-region of its own, gives 1 + 1 + 2 = 4.
// The root is counted as well.
std::uint64_t countRegions(const ImportedRegion& data) {
  std::uint64_t count = 1;
  for (const auto& child : data.getSubRegions()) count += countRegions(child);
  return count;
}

void importAttributeValue(const std::shared_ptr<tavri::ms::IStorage>& storage,
                          const tavri::ms::io::AttributeRegionValueImportPtr& value,
                          const std::shared_ptr<tavri::ms::Region>& region) {
  TAVRI_ASSERT_NOT_NULL(storage);
  TAVRI_ASSERT_NOT_NULL(value);
  // The storage compares attribute names in any letter case: so does the look-up.
  auto attribute = tavri::ms::AttributeRegion::findByNameIgnoringCase(storage, value->getName());
  if (!attribute) {
    // A new attribute takes its type from this value, so the comparison below then decides by what
    // the storage made of it.
    attribute = storage->addAttributeRegion(tavri::ms::ObjectName(value->getName()),
                                            static_cast<std::int32_t>(value->getValueType()));
  }
  if (attribute->getValueType() == value->getValueType()) {
    attribute->getOrCreateValue(value->getValue())->addRegion(region);
    return;
  }
  // Only this value is left out; the region and its other values stay.
  regionImporterLog.warning() << "Incompatible attribute value types. TVL-File has type "
                               << tavri::ms::attributeValueTypeToString(attribute->getValueType())
                               << " and .tvx file has type "
                               << tavri::ms::attributeValueTypeToString(value->getValueType()) << ".";
}
