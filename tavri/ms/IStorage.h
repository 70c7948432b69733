#pragma once

#include <boost/signals2/signal.hpp>  // for the change signals

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms {

class AttributeRegion;
class AttributeValueRegion;
class Region;
class Registration;
class SamplePositions;
class SpectraGroup;
class StorageObject;
class StorageVisitor;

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
  using ObjectSignal = boost::signals2::signal<void(const std::string& id, const std::string& type)>;
  using LinkSignal = boost::signals2::signal<void(const std::string& id, const std::string& type,
                                                  const std::string& parentId, const std::string& parentType)>;
  using GlobalSignal = boost::signals2::signal<void()>;
  using CloseSignal = boost::signals2::signal<void(IStorage& storage)>;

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
  /// anything changes.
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

  /// Opens (true) or closes (false) a bulk change. While one is open no per-object signal is
  /// emitted; every close emits globalChange, then decrements the counter.
  void setBulkChange(bool open);
  bool isInBulkChange() const;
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
  virtual MetaInformation doGetMetaInformation(const StorageObject& object) = 0;
  virtual void doRemoveMetaValue(const StorageObject& object, const std::string& key) = 0;
  virtual void doSetMetaInformation(const StorageObject& object, const MetaInformation& metaInformation) = 0;
  virtual void doSetMetaValue(const StorageObject& object, const std::string& key, const std::string& value) = 0;
  virtual std::shared_ptr<SpectraGroup> doGetSpectraGroups() = 0;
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
  virtual std::vector<std::shared_ptr<AttributeRegion>> doGetAttributeRegions() = 0;
  virtual std::shared_ptr<AttributeRegion> doAddAttributeRegion(const std::string& name, std::int32_t valueType) = 0;
  virtual std::int32_t doGetValueType(const AttributeRegion& attribute) = 0;
  virtual void doSetValueType(const AttributeRegion& attribute, std::int32_t valueType) = 0;
  virtual void doRemoveValueRegion(const AttributeValueRegion& value, const Region& region) = 0;
  virtual std::string doGetName(const StorageObject& object) = 0;
  virtual void doRenameObject(const StorageObject& object, const std::string& name) = 0;
  virtual void doRemoveObject(const StorageObject& object) = 0;
  virtual std::shared_ptr<StorageObject> doGetParentRegion(const StorageObject& object) = 0;
  virtual std::shared_ptr<SamplePositions> doGetGlobalMassAxis(const SpectraGroup& spectraGroup) = 0;
  virtual std::vector<double> doGetPositions(const SamplePositions& samplePositions) = 0;
  virtual math::HomogeneousPoint doGetSpotCoordinates(const Registration& registration, std::uint64_t spot) = 0;
  virtual std::vector<double> doGetSpotSize(const Registration& registration, std::uint64_t spot) = 0;
  virtual std::int32_t doGetMeasurementRasterIndex(const Registration& registration, std::uint64_t spot) = 0;
  virtual TransformMatrix doGetPixelToWorld(const Registration& registration, std::int32_t raster) = 0;
  virtual std::vector<std::shared_ptr<Registration>> doGetRegistrations() = 0;
  virtual std::shared_ptr<Registration> doGetRegistration() = 0;
  virtual void doGetIntensityBlock(ColumnMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                                   std::uint64_t firstSpot, std::uint64_t lastSpot) = 0;
  virtual void doGetIntensityBlock(RowMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                                   std::uint64_t firstSpot, std::uint64_t lastSpot) = 0;
  /// Writes a block of bins × spots into both stored orientations of the spectra.
  virtual void doSetIntensityBlock(const RowMajorIntensityBlock& block, std::uint64_t firstBin,
                                   std::uint64_t firstSpot) = 0;

private:
  void emitObjectSignal(ObjectSignal& signal, const StorageObject& object);
  void emitLinkSignal(LinkSignal& signal, const StorageObject& object, const StorageObject& parent);
  void removeDependants(const StorageObject& object);
  void removeRegionDependants(const Region& region);
  /// Takes the region, then its sub-regions, off the values it carries of the attributes.
  void dropOwnValues(const Region& region, const std::vector<std::shared_ptr<AttributeRegion>>& attributes);

  std::map<std::string, std::string> defaultMetaValues_;
  mutable std::recursive_mutex mutex_;
  std::uint64_t bulkChangeCounter_ = 0;
  std::vector<std::string> removedIds_;
  std::shared_ptr<regiongraph::RegionGraph> regionGraph_;
  bool regionGraphBuilt_ = false;
};

using IStoragePtr = std::shared_ptr<IStorage>;

}  // namespace tavri::ms
