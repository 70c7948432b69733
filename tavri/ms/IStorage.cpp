#include "tavri/ms/IStorage.h"

#include <algorithm>
#include <set>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/DuplicatedAttributeException.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/regiongraph/RegionGraph.h"
#include "tavri/ms/regiongraph/RegionGraphCommands.h"
#include "tavri/ms/regiongraph/RegionGraphFromStorageBuilder.h"
#include "tavri/ms/regiongraph/RegionGraphQuery.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms {

namespace {

using StorageLock = std::lock_guard<std::recursive_mutex>;

/// Clears an object's removal mark on every way out of a removal.
class IStorageRemovalMark {
public:
  IStorageRemovalMark(IStorage& storage, const StorageObject& object) : storage_(storage), object_(object) {
    storage_.setRemoved(object_, true);
  }
  ~IStorageRemovalMark() { storage_.setRemoved(object_, false); }
  IStorageRemovalMark(const IStorageRemovalMark&) = delete;
  IStorageRemovalMark& operator=(const IStorageRemovalMark&) = delete;

private:
  IStorage& storage_;
  const StorageObject& object_;
};

/// Takes one level off the bulk-change counter when the close leaves.
class IStorageBulkChangeClose {
public:
  explicit IStorageBulkChangeClose(std::uint64_t& counter) : counter_(counter) {}
  ~IStorageBulkChangeClose() {
    if (counter_ > 0) --counter_;
  }
  IStorageBulkChangeClose(const IStorageBulkChangeClose&) = delete;
  IStorageBulkChangeClose& operator=(const IStorageBulkChangeClose&) = delete;

private:
  std::uint64_t& counter_;
};

/// Clears the closing mark of the outermost bulk change when its close leaves.
class IStorageClosingBulkChange {
public:
  IStorageClosingBulkChange(bool& closing, bool outermost) : closing_(closing), outermost_(outermost) {}
  ~IStorageClosingBulkChange() {
    if (outermost_) closing_ = false;
  }
  IStorageClosingBulkChange(const IStorageClosingBulkChange&) = delete;
  IStorageClosingBulkChange& operator=(const IStorageClosingBulkChange&) = delete;

private:
  bool& closing_;
  bool outermost_;
};

}  // namespace

IStorage::IStorage() = default;

IStorage::~IStorage() = default;

void IStorage::emitObjectSignal(ObjectSignal& signal, const StorageObject& object) {
  if (!isInBulkChange()) signal(object.getId(), object.getType());
}

void IStorage::emitLinkSignal(LinkSignal& signal, const StorageObject& object, const StorageObject& parent) {
  if (!isInBulkChange()) signal(object.getId(), object.getType(), parent.getId(), parent.getType());
}

void IStorage::flush() {
  StorageLock lock(mutex_);
  doFlush();
}

std::string IStorage::getFileName() {
  StorageLock lock(mutex_);
  return doGetFileName();
}

bool IStorage::isFileAtItsPath() {
  StorageLock lock(mutex_);
  return doIsFileAtItsPath();
}

void IStorage::saveCopy(const std::string& fileName) {
  StorageLock lock(mutex_);
  doSaveCopy(fileName);
}

std::shared_ptr<Region> IStorage::getRootRegion() {
  StorageLock lock(mutex_);
  return doGetRootRegion();
}

std::vector<std::shared_ptr<Region>> IStorage::getValueRegions(const AttributeValueRegion& value) {
  StorageLock lock(mutex_);
  return doGetValueRegions(value);
}

std::vector<std::shared_ptr<Region>> IStorage::getRegions() {
  StorageLock lock(mutex_);
  return doGetRegions();
}

std::vector<std::shared_ptr<AttributeValueRegion>> IStorage::getAttributeValueRegions(const StorageObject& attribute) {
  StorageLock lock(mutex_);
  return doGetAttributeValueRegions(attribute);
}

std::vector<std::shared_ptr<Region>> IStorage::getChildRegions(const StorageObject& region) {
  StorageLock lock(mutex_);
  if (!regionGraphBuilt_) return doGetChildRegions(region);
  const regiongraph::RegionGraphQuery query(regionGraph_);
  return query.toRegions(query.getChildren(region), *this);
}

std::shared_ptr<StorageObject> IStorage::getObject(const std::string& id) {
  StorageLock lock(mutex_);
  return doGetObject(id);
}

bool IStorage::containsObject(const StorageObject& object) {
  StorageLock lock(mutex_);
  return doContainsObject(object);
}

MetaInformation IStorage::getGlobalMetaInformation() {
  StorageLock lock(mutex_);
  return doGetGlobalMetaInformation();
}

void IStorage::setGlobalMetaInformation(const MetaInformation& metaInformation) {
  StorageLock lock(mutex_);
  doSetGlobalMetaInformation(metaInformation);
  if (!isInBulkChange()) globalChange();
}

MetaInformation IStorage::getMetaInformation(const StorageObject& object) {
  StorageLock lock(mutex_);
  return doGetMetaInformation(object);
}

void IStorage::removeMetaValue(const StorageObject& object, const std::string& key) {
  StorageLock lock(mutex_);
  doRemoveMetaValue(object, key);
  emitObjectSignal(objectChanged, object);
}

void IStorage::setMetaInformation(const StorageObject& object, const MetaInformation& metaInformation) {
  StorageLock lock(mutex_);
  doSetMetaInformation(object, metaInformation);
  emitObjectSignal(objectChanged, object);
}

void IStorage::setMetaValue(const StorageObject& object, const std::string& key, const std::string& value) {
  StorageLock lock(mutex_);
  doSetMetaValue(object, key, value);
  emitObjectSignal(objectChanged, object);
}

std::shared_ptr<SpectraGroup> IStorage::getSpectraGroups() {
  StorageLock lock(mutex_);
  return doGetSpectraGroups();
}

SpotList IStorage::getSpotList(const StorageObject& object) {
  StorageLock lock(mutex_);
  return doGetSpotList(object);
}

std::shared_ptr<AttributeValueRegion> IStorage::addAttributeValueRegion(const AttributeRegion& attribute,
                                                                        const ObjectName& name) {
  StorageLock lock(mutex_);
  auto value = doAddAttributeValueRegion(attribute, name.toString());
  emitObjectSignal(objectAdded, *value);
  return value;
}

void IStorage::addValueRegion(const AttributeValueRegion& value, const Region& region) {
  StorageLock lock(mutex_);
  doAddValueRegion(value, region);
  regiongraph::RegionGraphCommands(regionGraph_).addValueToRegion(region, value);
  emitLinkSignal(objectLinked, region, value);
}

std::shared_ptr<Region> IStorage::addRegion(const Region& parent, const ObjectName& name,
                                            const std::vector<std::uint64_t>& spots, const PolygonSet& polygons) {
  StorageLock lock(mutex_);
  // The graph must be there before the file changes.
  regiongraph::RegionGraphCommands commands(regionGraph_);
  auto region = doAddRegion(parent, name.toString(), spots, polygons);
  commands.addRegion(parent, region->getId());
  emitObjectSignal(objectAdded, *region);
  return region;
}

PolygonSet IStorage::getPolygons(const StorageObject& object) {
  StorageLock lock(mutex_);
  return doGetPolygons(object);
}

void IStorage::setPolygons(const StorageObject& object, const PolygonSet& polygons) {
  StorageLock lock(mutex_);
  doSetPolygons(object, polygons);
  emitObjectSignal(objectChanged, object);
}

std::vector<std::shared_ptr<AttributeRegion>> IStorage::getAttributeRegions() {
  StorageLock lock(mutex_);
  return doGetAttributeRegions();
}

std::shared_ptr<AttributeRegion> IStorage::addAttributeRegion(const ObjectName& name, std::int32_t valueType) {
  StorageLock lock(mutex_);
  if (hasAttributeRegion(name, std::string())) throw DuplicatedAttributeException(name.toString());
  regiongraph::RegionGraphCommands commands(regionGraph_);
  auto attribute = doAddAttributeRegion(name.toString(), valueType);
  commands.addAttributeRegion(*attribute);
  emitObjectSignal(objectAdded, *attribute);
  return attribute;
}

std::int32_t IStorage::getValueType(const AttributeRegion& attribute) {
  StorageLock lock(mutex_);
  return doGetValueType(attribute);
}

void IStorage::setValueType(const AttributeRegion& attribute, std::int32_t valueType) {
  StorageLock lock(mutex_);
  doSetValueType(attribute, valueType);
  emitObjectSignal(objectChanged, attribute);
}

void IStorage::removeValueRegion(const AttributeValueRegion& value, const Region& region) {
  StorageLock lock(mutex_);
  regiongraph::RegionGraphCommands(regionGraph_).removeValueFromRegion(value, region);
  doRemoveValueRegion(value, region);
  emitLinkSignal(objectUnlinked, region, value);
}

ObjectName IStorage::getName(const StorageObject& object) {
  StorageLock lock(mutex_);
  return ObjectName(doGetName(object));
}

void IStorage::renameObject(const StorageObject& object, const ObjectName& name) {
  StorageLock lock(mutex_);
  if (getName(object) == name) return;
  if (dynamic_cast<const AttributeRegion*>(&object) != nullptr && hasAttributeRegion(name, object.getId())) {
    throw DuplicatedAttributeException(name.toString());
  }
  doRenameObject(object, name.toString());
  emitObjectSignal(objectChanged, object);
}

void IStorage::removeObject(const StorageObject& object) {
  StorageLock lock(mutex_);
  // The object may be a handle that only the caller keeps alive: take what the signal needs now.
  const std::string id = object.getId();
  const std::string type = object.getType();
  if (!isRemoved(object)) {
    const IStorageRemovalMark mark(*this, object);
    removeDependants(object);
    doRemoveObject(object);
  } else {
    doRemoveObject(object);
  }
  if (!isInBulkChange()) objectRemoved(id, type);
}

std::shared_ptr<StorageObject> IStorage::getParentRegion(const StorageObject& object) {
  StorageLock lock(mutex_);
  return doGetParentRegion(object);
}

std::shared_ptr<SamplePositions> IStorage::getGlobalMassAxis(const SpectraGroup& spectraGroup) {
  StorageLock lock(mutex_);
  return doGetGlobalMassAxis(spectraGroup);
}

std::vector<double> IStorage::getPositions(const SamplePositions& samplePositions) {
  StorageLock lock(mutex_);
  return doGetPositions(samplePositions);
}

math::HomogeneousPoint IStorage::getSpotCoordinates(const Registration& registration, std::uint64_t spot) {
  StorageLock lock(mutex_);
  return doGetSpotCoordinates(registration, spot);
}

std::vector<double> IStorage::getSpotSize(const Registration& registration, std::uint64_t spot) {
  StorageLock lock(mutex_);
  return doGetSpotSize(registration, spot);
}

std::int32_t IStorage::getMeasurementRasterIndex(const Registration& registration, std::uint64_t spot) {
  StorageLock lock(mutex_);
  return doGetMeasurementRasterIndex(registration, spot);
}

TransformMatrix IStorage::getPixelToWorld(const Registration& registration, std::int32_t raster) {
  StorageLock lock(mutex_);
  return doGetPixelToWorld(registration, raster);
}

std::vector<std::shared_ptr<Registration>> IStorage::getRegistrations() {
  StorageLock lock(mutex_);
  return doGetRegistrations();
}

std::shared_ptr<Registration> IStorage::getRegistration() {
  StorageLock lock(mutex_);
  return doGetRegistration();
}

bool IStorage::doGetIntensityBlockBesideLock(ColumnMajorIntensityBlock&, std::uint64_t, std::uint64_t, std::uint64_t,
                                             std::uint64_t) {
  return false;
}

void IStorage::getIntensityBlock(ColumnMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                                 std::uint64_t firstSpot, std::uint64_t lastSpot) {
  if (doGetIntensityBlockBesideLock(block, firstBin, lastBin, firstSpot, lastSpot)) return;
  StorageLock lock(mutex_);
  doGetIntensityBlock(block, firstBin, lastBin, firstSpot, lastSpot);
}

void IStorage::getIntensityBlock(RowMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                                 std::uint64_t firstSpot, std::uint64_t lastSpot) {
  StorageLock lock(mutex_);
  doGetIntensityBlock(block, firstBin, lastBin, firstSpot, lastSpot);
}

void IStorage::setBulkChange(bool open) {
  StorageLock lock(mutex_);
  if (open) {
    ++bulkChangeCounter_;
    return;
  }
  // The counter goes down on every way out, a failed recompute or slot included.
  const IStorageBulkChangeClose close(bulkChangeCounter_);
  const IStorageClosingBulkChange closing(closingBulkChange_, bulkChangeCounter_ == 1);
  if (bulkChangeCounter_ == 1) {
    recomputeDeferredOutlines();
    // One flush for everything the change wrote. Writes of the close's observers flush on
    // their own.
    closingBulkChange_ = true;
    doFlush();
  }
  // Observers asking isInBulkChange from the slot still see the change open.
  globalChange();
}

bool IStorage::deferFlush() const {
  StorageLock lock(mutex_);
  return bulkChangeCounter_ != 0 && !closingBulkChange_;
}

bool IStorage::deferOutline(const AbstractRegion& region) {
  StorageLock lock(mutex_);
  if (bulkChangeCounter_ == 0 || outlineRecompute_ == OutlineRecompute::Attributes) return false;
  if (dynamic_cast<const AttributeValueRegion*>(&region) != nullptr) {
    if (outlineRecompute_ == OutlineRecompute::Values) return false;
    deferredValueOutlines_.insert(region.getId());
    return true;
  }
  deferredAttributeOutlines_.insert(region.getId());
  return true;
}

void IStorage::recomputeDeferredOutlines() {
  // Whatever fails, the next bulk change starts with nothing deferred.
  struct Reset {
    IStorage& storage;
    ~Reset() {
      storage.outlineRecompute_ = OutlineRecompute::Deferring;
      storage.deferredValueOutlines_.clear();
      storage.deferredAttributeOutlines_.clear();
    }
  } reset{*this};
  // A value's recompute defers its attribute's again: each attribute unites its values once.
  outlineRecompute_ = OutlineRecompute::Values;
  const std::set<std::string> values = std::move(deferredValueOutlines_);
  deferredValueOutlines_.clear();
  for (const auto& id : values) {
    if (const auto value = std::dynamic_pointer_cast<AttributeValueRegion>(getObject(id))) value->recomputePolygons();
  }
  outlineRecompute_ = OutlineRecompute::Attributes;
  const std::set<std::string> attributes = std::move(deferredAttributeOutlines_);
  deferredAttributeOutlines_.clear();
  for (const auto& id : attributes) {
    if (const auto attribute = std::dynamic_pointer_cast<AttributeRegion>(getObject(id))) attribute->recomputePolygons();
  }
}

bool IStorage::isInBulkChange() const {
  StorageLock lock(mutex_);
  return bulkChangeCounter_ != 0;
}

void IStorage::setDefaultMetaValue(const std::string& key, const std::string& value) {
  StorageLock lock(mutex_);
  defaultMetaValues_[key] = value;
}

std::shared_ptr<regiongraph::RegionGraph> IStorage::getRegionGraph() const {
  return regionGraphBuilt_ ? regionGraph_ : std::shared_ptr<regiongraph::RegionGraph>();
}

void IStorage::buildRegionGraph() {
  regionGraph_ = regiongraph::RegionGraphFromStorageBuilder(shared_from_this()).build();
  TAVRI_ASSERT_NOT_NULL(regionGraph_);
  regionGraphBuilt_ = true;
}

bool IStorage::isRemoved(const StorageObject& object) {
  StorageLock lock(mutex_);
  return std::find(removedIds_.begin(), removedIds_.end(), object.getId()) != removedIds_.end();
}

void IStorage::setRemoved(const StorageObject& object, bool removed) {
  StorageLock lock(mutex_);
  if (removed) {
    removedIds_.push_back(object.getId());
    return;
  }
  const auto found = std::find(removedIds_.begin(), removedIds_.end(), object.getId());
  if (found != removedIds_.end()) removedIds_.erase(found);
}

bool IStorage::hasAttributeRegion(const ObjectName& name, const std::string& excludedId) {
  StorageLock lock(mutex_);
  const std::string wanted = utils::toLowerCase(name.toString());
  for (const auto& attribute : getAttributeRegions()) {
    if (attribute->getId() != excludedId && utils::toLowerCase(attribute->getName().toString()) == wanted) return true;
  }
  return false;
}

}  // namespace tavri::ms
