#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
  /// Opens the storage rooted at the path of the file: checks the schema, purges snapshots,
  /// indexes and loads every object, fills the registration caches, opens the spectra and
  /// builds the region graph. Throws NotTavriFormatException without "/Version",
  /// WrongSchemaVersionException for another version than 32.
  static std::shared_ptr<HDF5Storage> create(const std::shared_ptr<HDF5File>& file, const Hdf5Path& root);

  /// Removes a snapshot's group, closes the spectra and flushes.
  ~HDF5Storage() override;

protected:
  void doFlush() override;
  std::string doGetFileName() override;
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
  MetaInformation doGetMetaInformation(const StorageObject& object) override;
  void doRemoveMetaValue(const StorageObject& object, const std::string& key) override;
  void doSetMetaInformation(const StorageObject& object, const MetaInformation& metaInformation) override;
  void doSetMetaValue(const StorageObject& object, const std::string& key, const std::string& value) override;
  std::shared_ptr<SpectraGroup> doGetSpectraGroups() override;
  SpotList doGetSpotList(const StorageObject& object) override;
  std::shared_ptr<AttributeValueRegion> doAddAttributeValueRegion(const AttributeRegion& attribute,
                                                                  const std::string& name) override;
  void doAddValueRegion(const AttributeValueRegion& value, const Region& region) override;
  std::shared_ptr<Region> doAddRegion(const Region& parent, const std::string& name,
                                      const std::vector<std::uint64_t>& spots, const PolygonSet& polygons) override;
  void doMoveRegion(const Region& newParent, const Region& region) override;
  PolygonSet doGetPolygons(const StorageObject& object) override;
  void doSetPolygons(const StorageObject& object, const PolygonSet& polygons) override;
  std::vector<std::shared_ptr<AttributeRegion>> doGetAttributeRegions() override;
  std::shared_ptr<AttributeRegion> doAddAttributeRegion(const std::string& name, std::int32_t valueType) override;
  std::int32_t doGetValueType(const AttributeRegion& attribute) override;
  void doSetValueType(const AttributeRegion& attribute, std::int32_t valueType) override;
  void doRemoveValueRegion(const AttributeValueRegion& value, const Region& region) override;
  std::string doGetName(const StorageObject& object) override;
  void doRenameObject(const StorageObject& object, const std::string& name) override;
  void doRemoveObject(const StorageObject& object) override;
  std::shared_ptr<StorageObject> doGetParentRegion(const StorageObject& object) override;
  std::shared_ptr<SamplePositions> doGetGlobalMassAxis(const SpectraGroup& spectraGroup) override;
  std::vector<double> doGetPositions(const SamplePositions& samplePositions) override;
  math::HomogeneousPoint doGetSpotCoordinates(const Registration& registration, std::uint64_t spot) override;
  std::vector<double> doGetSpotSize(const Registration& registration, std::uint64_t spot) override;
  std::int32_t doGetMeasurementRasterIndex(const Registration& registration, std::uint64_t spot) override;
  TransformMatrix doGetPixelToWorld(const Registration& registration, std::int32_t raster) override;
  std::vector<std::shared_ptr<Registration>> doGetRegistrations() override;
  std::shared_ptr<Registration> doGetRegistration() override;
  void doGetIntensityBlock(ColumnMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                           std::uint64_t firstSpot, std::uint64_t lastSpot) override;
  void doGetIntensityBlock(RowMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                           std::uint64_t firstSpot, std::uint64_t lastSpot) override;
  void doSetIntensityBlock(const RowMajorIntensityBlock& block, std::uint64_t firstBin,
                           std::uint64_t firstSpot) override;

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

  void initializeCaches();
  void purgeSnapshots();
  void buildObjectIndex();
  void fillRegistrationCaches();
  void openSpectra();
  std::shared_ptr<StorageObject> loadObject(const Hdf5Path& path);
  /// The object of the kind the type names.
  std::shared_ptr<StorageObject> makeObject(const Hdf5Path& path, const std::string& type);
  /// The paths of the members of the parent whose "type" tag is the type name, in name order.
  std::vector<Hdf5Path> getChildPathsOfType(const Hdf5Path& parent, const std::string& typeName);
  /// A new object group with its identity tags and the default meta values; registered and
  /// loaded when asked.
  Hdf5Path createObjectGroup(const Hdf5Path& parent, const std::string& name, const std::string& typeName,
                             bool registerObject);
  /// Enters the group into the object store and loads its object.
  void registerObject(const Hdf5Path& path);
  template <typename Kind>
  std::vector<std::shared_ptr<Kind>> getObjectsOfType(const Hdf5Path& parent, const std::string& typeName);
  const Hdf5Path& getPath(const StorageObject& object) const;
  void writeMetaInformation(const Hdf5Path& path, const MetaInformation& metaInformation);
  /// The number of bins and spots of the spectra.
  std::pair<std::uint64_t, std::uint64_t> getSpectraExtent() const;
  /// The number of spots the project's root tag "nSpots" gives.
  std::int64_t readSpotCount();

  std::shared_ptr<HDF5File> file_;
  Hdf5Path root_;
  std::map<std::uint64_t, HDF5File::DoubleMatrix> coordinates_;
  std::map<std::uint64_t, HDF5File::DoubleMatrix> spotSizes_;
  HDF5File::IntMatrix measurementRasterIndices_;
  MetaInformation globalMetaInformation_;
  ObjectStore objects_;
  Hdf5DataSet spectraDataset_;
  Hdf5DataSet imagesDataset_;
  /// While the storage opens: the typed members of every group walked, as (id, type) in name
  /// order, so that building the region graph reads no group twice.
  std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> openingMembers_;
  /// While the walk loads the object of a group: the tags it has just read there, so that the
  /// object's own constructor does not read them again.
  std::optional<std::pair<Hdf5Path, MetaInformation::Values>> loadingTags_;
};

}  // namespace tavri::ms::storage::hdf5
