/*
 * Tests the snapshots of a project storage, which are groups below /StorageSnapshots that go away
 * with the storage object returned for them. The tests check what a snapshot shares with the
 * project and what it copies, how removals behave while it is alive, and whether its index and
 * tags agree with the file. They compare up to three views of the same data: the storage
 * interface, the HDF5File behind file(), and a raw HDF5 handle for object addresses and links. The
 * helpers that inspect a snapshot's group expect exactly one in the file, so earlier snapshots
 * have to be released first.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <hdf5.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tavri/TavriException.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/JournalingFileDriver.h"
#include "tests/tavri/ms/storage/hdf5/StoredResultsFixture.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

// The project file opened a second time in this process, through HDF5 itself with the project
// files' driver: the open file is shared, so the test sees and changes what the storage sees.
class SnapshotRawFile {
public:
  explicit SnapshotRawFile(const std::string& fileName) {
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    // If the driver cannot be set or the file cannot be opened, id_ stays negative. The
    // constructor does not throw, so users check id() before they go on.
    if (JournalingFileDriver::use(access) >= 0) id_ = H5Fopen(fileName.c_str(), H5F_ACC_RDWR, access);
    // Can be closed at once, as the opened file does not depend on this property list any more.
    H5Pclose(access);
  }
  ~SnapshotRawFile() {
    if (id_ >= 0) H5Fclose(id_);
  }
  // A copy would close the same file id a second time.
  SnapshotRawFile(const SnapshotRawFile&) = delete;
  SnapshotRawFile& operator=(const SnapshotRawFile&) = delete;

  hid_t id() const { return id_; }
  /// The address of the object in the file: two names of one object give the same.
  haddr_t address(const std::string& path) const {
    H5O_info_t info;
    // A path that cannot be resolved gives HADDR_UNDEF, so comparing two addresses says something
    // only if the objects exist.
    if (H5Oget_info_by_name2(id_, path.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) < 0) return HADDR_UNDEF;
    return info.addr;
  }

private:
  hid_t id_ = H5I_INVALID_HID;
};

class Snapshot : public test::StoredResultsFixture {
protected:
  // The project has 3 x 2 spots and five bins, hence vectors of five values; region "r" takes
  // spots 0 and 1. The fixture keeps the generated ids and not the objects, so the tests can look
  // them up again, also after reopen().
  void SetUp() override {
    open(newProject().spots(3, 2).bins(5).region("/Regions", "r", "R", {0, 1}));
    const auto region = std::dynamic_pointer_cast<Region>(storage().getObject("r"));
    const std::vector<double> values(5, 1.0);
    meanSpectrumId_ =
        region->addMeanSpectrum(nullptr, values, values, values, "MeanSpectrum", region->getSpots())->getId();
    rangeId_ = storage().addMzRange({{100, 101}}, ObjectName("Range"))->getId();
  }

  // Looks the region up anew on each call, so a test sees the current state; the result is null if
  // the storage no longer knows "r".
  std::shared_ptr<Region> region() { return std::dynamic_pointer_cast<Region>(storage().getObject("r")); }
  Hdf5Path meanSpectrumPath() const { return Hdf5Path("/MeanSpectra").append(meanSpectrumId_); }

  std::string meanSpectrumId_;
  std::string rangeId_;
};

// Every object group of the snapshot as the file holds it: the tags by the object's id.
std::map<std::string, std::map<std::string, std::string>> snapshotObjectsInFile(const HDF5File& file) {
  const auto snapshots = file.getChildGroups(Hdf5Path("/StorageSnapshots"));
  // ASSERT_EQ cannot be used in a function that returns a value, so the failure is recorded here
  // and the return below ends the work with an empty map.
  EXPECT_EQ(snapshots.size(), 1u);
  std::map<std::string, std::map<std::string, std::string>> objects;
  if (snapshots.size() != 1) return objects;
  const Hdf5Path root = Hdf5Path("/StorageSnapshots").append(snapshots.front());
  file.walkGroups(root, [&](const HDF5File::GroupVisit& group) {
    // Returning false keeps the walk out of this group; returning true lets it go on into the
    // children.
    if (group.path == root.append("StorageSnapshots")) return false;
    // emplace keeps the first group found for an id. Groups without a type are not objects and are
    // skipped, but their children are still visited.
    if (group.tags.count("type") != 0) objects.emplace(group.path.getLastId().toString(), group.tags);
    return true;
  });
  return objects;
}

// How the snapshot's index and objects differ from those a walk over its group in the file
// finds, one text per difference; the file holds a single snapshot.
std::vector<std::string> snapshotDiffersFromItsGroup(HDF5File& file, IStorage& snapshot) {
  std::vector<std::string> differences;
  const auto snapshots = file.getChildGroups(Hdf5Path("/StorageSnapshots"));
  // With no snapshot or several it would be unclear which group to compare, so the number found is
  // reported as the difference.
  if (snapshots.size() != 1) return {"snapshots in the file: " + std::to_string(snapshots.size())};
  const Hdf5Path root = Hdf5Path("/StorageSnapshots").append(snapshots.front());
  // What the walk learns about one object, with its first part in the same form as an index entry
  // so that the two can be compared field by field.
  struct Walked {
    HDF5StorageTestAccess::Indexed indexed;
    std::map<std::string, std::string> tags;
    std::vector<std::string> childRegions;
  };
  std::map<std::string, Walked> walked;
  file.walkGroups(root, [&](const HDF5File::GroupVisit& group) {
    if (group.path == root.append(kStorageSnapshots)) return false;
    const auto type = group.tags.find(kType);
    if (type == group.tags.end()) return true;
    const std::string id = group.path.getLastId().toString();
    const auto& sets = group.childDataSets;
    // An object counts as outlined if the polygon offsets lie directly in its group.
    const bool outlined = std::find(sets.begin(), sets.end(), Hdf5Id(kPolygonOffsets)) != sets.end();
    // The first path found for an id wins. A later group with the same id is not recorded as a
    // sub-region either, but its children are still walked.
    if (!walked.emplace(id, Walked{{group.path.toString(), type->second, outlined}, group.tags, {}}).second) {
      return true;
    }
    const std::string parent = group.path.getParent().getLastId().toString();
    // Finds the parent only because a group is visited before its children. A region whose parent
    // is not itself a region is added to no list.
    if (type->second == kRegion && walked.count(parent) != 0 && walked.at(parent).indexed.type == kRegion) {
      walked.at(parent).childRegions.push_back(id);
    }
    return true;
  });
  auto index = HDF5StorageTestAccess::getIndex(dynamic_cast<HDF5Storage&>(snapshot));
  // The walked ids are last parts of paths, so the entry for "/" has no counterpart and would be
  // reported as missing.
  index.erase("/");
  // This loop finds entries without a group, the next one groups without an entry; together they
  // cover both directions.
  for (const auto& [id, entry] : index) {
    if (walked.count(id) == 0) differences.push_back("indexed, not in the file: " + id + " at " + entry.path);
  }
  for (const auto& [id, group] : walked) {
    const auto found = index.find(id);
    if (found == index.end()) {
      differences.push_back("in the file, not indexed: " + id + " at " + group.indexed.path);
      // There is no entry to compare the remaining fields with.
      continue;
    }
    const auto& entry = found->second;
    // The index may leave this open. The file is asked then, so an undecided entry is no
    // difference, while a wrong one is.
    const bool outlined = entry.outlined.value_or(file.hasElement(Hdf5Path(entry.path).append(kPolygonOffsets)));
    if (entry.path != group.indexed.path || entry.type != group.indexed.type || outlined != group.indexed.outlined) {
      differences.push_back("indexed otherwise: " + id + " at " + entry.path + " as " + entry.type);
    }
    const auto object = snapshot.getObject(id);
    // An object that cannot be loaded at all is reported in the same way as one with other tags.
    if (!object || object->getMetaInformation().getValues() != group.tags) differences.push_back("tags of " + id);
    const auto region = std::dynamic_pointer_cast<Region>(object);
    if (!region) continue;
    std::vector<std::string> children;
    for (const auto& child : region->getChildren()) {
      // Children can be other objects than regions, such as mean spectra, so those are left out
      // before the lists are compared.
      if (std::dynamic_pointer_cast<Region>(child)) children.push_back(child->getId());
    }
    // Compares the order too: the children must come in the order of the walk.
    if (children != group.childRegions) differences.push_back("sub-regions of " + id);
  }
  return differences;
}

void expectSnapshotsAsTheirGroups(IStorage& storage, HDF5File& file, const std::string& step) {
  for (const auto contents : {IStorage::SnapshotContents::RegionsOnly, IStorage::SnapshotContents::Everything}) {
    SCOPED_TRACE(step + (contents == IStorage::SnapshotContents::RegionsOnly ? ", regions only" : ", everything"));
    // Lives for one round of the loop, so its group is gone before the next snapshot is made and
    // the comparison finds a single one.
    auto snapshot = storage.createSnapshot(contents);
    EXPECT_THAT(snapshotDiffersFromItsGroup(file, *snapshot), testing::IsEmpty());
  }
}

// One polygon with the corners (0,0), (1,0) and (1,1), enough to make a region outlined; an empty
// PolygonSet is the opposite case.
PolygonSet snapshotSquare() {
  PolygonSet polygons;
  polygons.addPolygon({{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}});
  return polygons;
}

// A snapshot takes the index of its copy of the regions from the project's: after every kind of
// change to the regions that index is the one a walk over the copy finds. A group made past the
// storage makes every later snapshot walk its copy.
TEST_F(Snapshot, IndexesItsRegionsAsTheFileHoldsThemAfterEveryChange) {
  auto& project = storage();
  expectSnapshotsAsTheirGroups(project, file(), "opened");
  const auto root = project.getRootRegion();
  // Builds a tree with A and Gone below the root, B and C below A, D below C, and one region
  // inside Gone. A and C have outlines and the others have none, so both states occur in the
  // index.
  const auto a = project.addRegion(*root, ObjectName("A"), {0, 1, 2}, snapshotSquare());
  const auto b = project.addRegion(*a, ObjectName("B"), {1}, PolygonSet());
  const auto c = project.addRegion(*a, ObjectName("C"), {2}, snapshotSquare());
  const auto d = project.addRegion(*c, ObjectName("D"), {2}, PolygonSet());
  const auto gone = project.addRegion(*root, ObjectName("Gone"), {3}, PolygonSet());
  project.addRegion(*gone, ObjectName("Inside gone"), {3}, PolygonSet());
  const auto value = project.addAttributeValueRegion(*project.addAttributeRegion(ObjectName("Attribute"), 0),
                                                     ObjectName("Value"));
  project.addValueRegion(*value, *b);
  expectSnapshotsAsTheirGroups(project, file(), "added");
  // The region inside Gone has to leave the index together with its parent.
  project.removeObject(*gone);
  expectSnapshotsAsTheirGroups(project, file(), "removed");
  // C goes from A to the root and takes D along, then D goes from C to B. The path of D changes
  // twice, from A/C/D to C/D to A/B/D, although D itself is named in one call only.
  project.moveRegion(*root, *c);
  project.moveRegion(*b, *d);
  project.renameObject(*b, ObjectName("B2"));
  expectSnapshotsAsTheirGroups(project, file(), "moved");
  const std::vector<double> values(5, 2.0);
  d->addMeanSpectrum(nullptr, values, values, values, "Of D", d->getSpots());
  // B gains an outline and A loses its own, so the flag has to follow in both directions.
  b->setPolygons(snapshotSquare());
  a->setPolygons(PolygonSet());
  expectSnapshotsAsTheirGroups(project, file(), "mean spectrum and outlines");
  // Confirms that the snapshots so far took their index from the project. Had they walked their
  // copies, the comparisons above would have shown nothing about that index.
  EXPECT_TRUE(HDF5StorageTestAccess::indexesCopiedRegions(project));

  // A region made in the file past the storage.
  const Hdf5Path outside = Hdf5Path("/Regions").append(a->getId()).append("outside");
  file().createGroup(outside);
  file().setTag(outside, kType, kRegion);
  file().setTag(outside, kName, "Outside");
  file().writeVector(outside.append(kSpotList), std::vector<std::uint64_t>{0});
  expectSnapshotsAsTheirGroups(project, file(), "made past the storage");
  // From here on the storage walks the copy, which is how the new region was found in the
  // comparison above.
  EXPECT_FALSE(HDF5StorageTestAccess::indexesCopiedRegions(project));
  // The last part of the path serves as the id, so the group is found as "outside".
  EXPECT_NE(std::dynamic_pointer_cast<Region>(project.createSnapshot()->getObject("outside")), nullptr);
}

// The comparison above catches an index that lacks a region the file holds, once the changes
// before it have been looked at.
TEST_F(Snapshot, AStaleIndexMakesAStaleSnapshot) {
  // Lets the storage look at the changes made so far. The returned snapshot is released at the end
  // of the statement, so the one made below is the only one in the file.
  storage().createSnapshot();
  // Takes "r" out of the project's index while its group stays in the file, so the next snapshot
  // inherits the gap.
  HDF5StorageTestAccess::forgetObject(storage(), "r");
  auto snapshot = storage().createSnapshot(IStorage::SnapshotContents::RegionsOnly);
  // The name of the snapshot's group is generated, so the expected path is put together from what
  // the file holds now.
  EXPECT_THAT(snapshotDiffersFromItsGroup(file(), *snapshot), testing::Contains("in the file, not indexed: r at "
                                                                                 "/StorageSnapshots/" +
                                                                                 file().getChildGroups(
                                                                                     Hdf5Path("/StorageSnapshots"))
                                                                                     .front()
                                                                                     .toString() +
                                                                                 "/Regions/r"));
}

TEST_F(Snapshot, SharesTheLargeCollectionsAndCopiesTheRest) {
  auto snapshot = storage().createSnapshot();
  const auto snapshots = file().getChildGroups(Hdf5Path("/StorageSnapshots"));
  ASSERT_EQ(snapshots.size(), 1u);
  const std::string root = "/StorageSnapshots/" + snapshots.front().toString();
  // The snapshot being made must not contain itself.
  EXPECT_TRUE(file().getChildElements(Hdf5Path(root + "/StorageSnapshots")).empty());
  {
    SnapshotRawFile raw(fileName_);
    ASSERT_GE(raw.id(), 0);
    // These are hard links: the name below the snapshot and the project's own name lead to one
    // object, so the addresses are equal.
    for (const std::string& shared :
         std::vector<std::string>{"/SpectraGroups/InitialMeasurement", "/Registrations/0",
                                  "/SamplePositions/GlobalMassAxis", "/MeanSpectra/" + meanSpectrumId_}) {
      EXPECT_EQ(raw.address(root + shared), raw.address(shared)) << shared;
    }
    for (const std::string& copied : std::vector<std::string>{"/Regions", "/Regions/r", "/MzRanges/" + rangeId_}) {
      // A missing copy would also differ from the project's address, so its existence is checked
      // first.
      EXPECT_NE(raw.address(root + copied), HADDR_UNDEF) << copied;
      EXPECT_NE(raw.address(root + copied), raw.address(copied)) << copied;
    }
  }
  // Two links, the project's and the snapshot's.
  EXPECT_EQ(file().getReferenceCount(meanSpectrumPath()), 2u);
  EXPECT_EQ(snapshot->getObject(rangeId_)->getType(), "MzRange");
  EXPECT_TRUE(snapshot->getGlobalMetaInformation().getValues().empty());
  const auto copiedRegion = std::dynamic_pointer_cast<Region>(snapshot->getObject("r"));
  ASSERT_TRUE(copiedRegion);
  // The region is a copy but the spectrum is shared, so the copied region finds it under the same
  // id.
  EXPECT_EQ(copiedRegion->getMeanSpectrum(nullptr)->getId(), meanSpectrumId_);

  // The spectra are one object: a block written through the project reads through the snapshot.
  RowMajorIntensityBlock block(1, 1);
  block(0, 0) = 42.0f;
  HDF5StorageTestAccess::setIntensityBlock(storage(), block, 0, 0);
  ColumnMajorIntensityBlock read;
  snapshot->getIntensityBlock(read, 0, 0, 0, 0);
  EXPECT_EQ(read(0, 0), 42.0f);

  // A second snapshot holds no snapshot of its own.
  auto second = storage().createSnapshot();
  EXPECT_EQ(file().getChildGroups(Hdf5Path("/StorageSnapshots")).size(), 2u);
  for (const auto& id : file().getChildGroups(Hdf5Path("/StorageSnapshots"))) {
    // The first snapshot is still alive here, so copying the collection as it stands would have
    // nested it in the second.
    EXPECT_TRUE(file().getChildElements(Hdf5Path("/StorageSnapshots").append(id).append("StorageSnapshots")).empty());
  }
  snapshot.reset();
  second.reset();
  // Releasing the storage objects removed their groups.
  EXPECT_TRUE(file().getChildGroups(Hdf5Path("/StorageSnapshots")).empty());
  // The project's link is the one left, and the spectrum is still readable through it.
  EXPECT_EQ(file().getReferenceCount(meanSpectrumPath()), 1u);
  EXPECT_TRUE(file().hasElement(Hdf5Path("/Regions/r")));
  EXPECT_EQ(region()->getMeanSpectrum(nullptr)->getIntensities().size(), 5u);
}

TEST_F(Snapshot, OfTheRegionsAloneCopiesTheRegionsAndLeavesTheResultsOut) {
  // Gives the project an attribute region to leave out; without it the checks for an empty
  // collection would prove nothing.
  storage().addAttributeRegion(ObjectName("Attribute"), 0);
  auto snapshot = storage().createSnapshot(IStorage::SnapshotContents::RegionsOnly);
  const auto snapshots = file().getChildGroups(Hdf5Path("/StorageSnapshots"));
  ASSERT_EQ(snapshots.size(), 1u);
  const Hdf5Path root = Hdf5Path("/StorageSnapshots").append(snapshots.front());
  // The left-out collections are there, empty, with their own tags.
  for (const char* collection : {"MzRanges", "AttributeRegions"}) {
    EXPECT_TRUE(file().getChildElements(root.append(collection)).empty()) << collection;
    EXPECT_EQ(file().getTagValues(root.append(collection)), file().getTagValues(Hdf5Path("/").append(collection)))
        << collection;
  }
  EXPECT_EQ(snapshot->getObject(rangeId_), nullptr);
  EXPECT_TRUE(snapshot->getAttributeRegions().empty());
  // The attribute region is missing from the snapshot alone.
  EXPECT_EQ(storage().getAttributeRegions().size(), 1u);
  const auto copiedRegion = std::dynamic_pointer_cast<Region>(snapshot->getObject("r"));
  ASSERT_TRUE(copiedRegion);
  EXPECT_EQ(copiedRegion->getSpots(), region()->getSpots());
  // Mean spectra come with the regions even in this smaller kind of snapshot.
  EXPECT_EQ(copiedRegion->getMeanSpectrum(nullptr)->getId(), meanSpectrumId_);
  snapshot.reset();
  EXPECT_TRUE(file().getChildGroups(Hdf5Path("/StorageSnapshots")).empty());
  // Releasing a snapshot that never held the range must leave the project's own range in place.
  EXPECT_NE(storage().getObject(rangeId_), nullptr);
}

TEST_F(Snapshot, AMeanSpectrumRemovedWhileASnapshotLivesIsMarkedAndPurgedOnOpening) {
  auto snapshot = storage().createSnapshot();
  // Held on to, because the storage no longer returns the object after its removal and the test
  // removes it a second time.
  const auto meanSpectrum = storage().getObject(meanSpectrumId_);
  test::SignalLog signals(storage());
  storage().removeObject(*meanSpectrum);
  EXPECT_THAT(signals.entries(), ElementsAre("removed MeanSpectrum " + meanSpectrumId_));
  EXPECT_FALSE(storage().getObject(meanSpectrumId_));
  EXPECT_FALSE(region()->getMeanSpectrum(nullptr));
  // For the project the spectrum is gone, but in the file it is only marked, since the snapshot
  // still uses the same object.
  EXPECT_EQ(file().getTag(meanSpectrumPath(), "DELETED"), "true");
  // The snapshot still reads it.
  const auto shared = std::dynamic_pointer_cast<MeanSpectrum>(snapshot->getObject(meanSpectrumId_));
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->getIntensities().size(), 5u);
  // Again: harmless.
  storage().removeObject(*meanSpectrum);
  // The repeated call reports a removal again, so the log has two entries.
  EXPECT_EQ(signals.entries().size(), 2u);

  snapshot.reset();
  // Releasing the snapshot does not finish the removal: the spectrum is still in the file with its
  // mark, while no snapshot is left. The tag is stored as an array, hence the [0] before decode().
  EXPECT_EQ(h5py("f = h5py.File(sys.argv[1], 'r')\n"
                 "print(f['MeanSpectra/" +
                 meanSpectrumId_ + "'].attrs['DELETED'][0].decode(), len(f['StorageSnapshots']))\n"),
            "true 0\n");
  // Opening the project is what finally removes the marked spectrum.
  reopen();
  EXPECT_FALSE(file().hasElement(meanSpectrumPath()));
  EXPECT_FALSE(storage().getObject(meanSpectrumId_));
}

TEST_F(Snapshot, WithoutASnapshotAMeanSpectrumGoesAtOnce) {
  // No snapshot shares the spectrum here, so its link is removed directly instead of being marked.
  storage().removeObject(*storage().getObject(meanSpectrumId_));
  EXPECT_FALSE(file().hasElement(meanSpectrumPath()));
  EXPECT_FALSE(region()->getMeanSpectrum(nullptr));
}

TEST_F(Snapshot, ARegionGoesAtOnceAndTheSnapshotKeepsItsCopy) {
  auto snapshot = storage().createSnapshot();
  storage().removeObject(*region());
  // Regions are copied into a snapshot and not linked, so the project's group can go without
  // waiting for the snapshot.
  EXPECT_FALSE(file().hasElement(Hdf5Path("/Regions/r")));
  const auto copy = std::dynamic_pointer_cast<Region>(snapshot->getObject("r"));
  ASSERT_TRUE(copy);
  // The spots given to "r" in SetUp, now read from the copy alone.
  EXPECT_EQ(copy->getSpots(), SpotList({0, 1}));
}

TEST_F(Snapshot, AFailedRemovalKeepsTheObject) {
  // Has to be alive during the removal, because a mean spectrum is marked with a tag only while a
  // snapshot exists, and that tag write is what fails below.
  auto snapshot = storage().createSnapshot();
  {
    // The project's name of the mean spectrum becomes a link into a file that does not exist,
    // so that marking it fails.
    SnapshotRawFile raw(fileName_);
    ASSERT_GE(raw.id(), 0);
    const std::string path = meanSpectrumPath().toString();
    // Removes the project's name for the spectrum; the object itself survives through the
    // snapshot's link.
    ASSERT_GE(H5Ldelete(raw.id(), path.c_str(), H5P_DEFAULT), 0);
    // HDF5 creates an external link without looking for its target, so this succeeds and opening
    // the path fails later.
    ASSERT_GE(
        H5Lcreate_external((dir_.file("missing.tvl")).c_str(), "/x", raw.id(), path.c_str(), H5P_DEFAULT, H5P_DEFAULT),
        0);
  }
  const auto meanSpectrum = storage().getObject(meanSpectrumId_);
  test::SignalLog signals(storage());
  EXPECT_THAT([&] { storage().removeObject(*meanSpectrum); },
              testing::ThrowsMessage<TavriException>(
                  testing::StrEq("HDF5File::setTag : Cannot open dataset /MeanSpectra/" + meanSpectrum->getId())));
  // No removal may be reported before the file has accepted it.
  EXPECT_TRUE(signals.entries().empty());
  // The same object as before, so the failed call did not drop it from the storage.
  EXPECT_EQ(storage().getObject(meanSpectrumId_), meanSpectrum);
  EXPECT_FALSE(meanSpectrum->isRemoved());
}

// A snapshot's objects take the tags the project keeps rather than read the copies: after every
// kind of tag write they are still what the file holds.
TEST_F(Snapshot, ObjectsHoldTheTagsOfTheFileAfterEveryKindOfChange) {
  const auto root = storage().getRootRegion();
  const auto a = storage().addRegion(*root, ObjectName("A"), {0, 1, 2}, PolygonSet());
  const auto b = storage().addRegion(*a, ObjectName("B"), {1}, PolygonSet());
  const auto c = storage().addRegion(*a, ObjectName("C"), {2}, PolygonSet());
  const auto gone = storage().addRegion(*root, ObjectName("Gone"), {3}, PolygonSet());
  const auto attribute = storage().addAttributeRegion(ObjectName("Attribute"), 0);
  const auto value = storage().addAttributeValueRegion(*attribute, ObjectName("Value"));
  // A first snapshot, which writes into its own copies: their names are the project's ids.
  auto first = storage().createSnapshot(IStorage::SnapshotContents::RegionsOnly);
  // Uses another color than the project does below, so a value that leaked from this snapshot into
  // the project's tags would show in the comparison.
  first->getObject(a->getId())->setMetaValue("Color", "#010203");
  first->renameObject(*first->getObject(b->getId()), ObjectName("B in the snapshot"));

  a->setMetaValue("Color", "#ff0000");
  // This long value and the next one, which merely begins like a tag link, must come back exactly
  // as they were set.
  a->setMetaValue("Long", std::string(40000, 'x'));
  a->setMetaValue("Linked", std::string(kTagLinkPrefix) + "not a link");
  storage().renameObject(*b, ObjectName("B2"));
  // Past the object: the object's own copy of its tags is behind the file's now.
  storage().setMetaValue(*c, "Color", "#00ff00");
  // Takes away the color written one line earlier through the storage, of which this object has
  // not heard.
  c->removeMetaValue("Color");
  // Starts from the current tags because setMetaInformation replaces the whole set; otherwise the
  // type and the new name "B2" would be lost.
  auto changed = storage().getMetaInformation(*b).getValues();
  changed["Note"] = "set whole";
  b->setMetaInformation(MetaInformation(changed));
  storage().removeObject(*gone);
  storage().moveRegion(*root, *c);
  // The same kinds of change once more within a bulk change, which is ended before a snapshot is
  // made.
  storage().setBulkChange(true);
  for (const auto& region : {a, b, c}) region->setMetaValue("Batch", "in bulk " + region->getId());
  storage().addValueRegion(*value, *b);
  storage().setBulkChange(false);
  // Written past the storage, as another writer of the file would: the next look reads it.
  file().setTag(Hdf5Path("/Regions").append(a->getId()), "Foreign", "written past the storage");
  // snapshotObjectsInFile expects a single snapshot in the file, so the first one has to go before
  // the loop.
  first.reset();

  for (const auto contents : {IStorage::SnapshotContents::RegionsOnly, IStorage::SnapshotContents::Everything}) {
    SCOPED_TRACE(contents == IStorage::SnapshotContents::RegionsOnly ? "regions only" : "everything");
    auto snapshot = storage().createSnapshot(contents);
    const auto inFile = snapshotObjectsInFile(file());
    EXPECT_EQ(inFile.count(gone->getId()), 0u);
    EXPECT_EQ(inFile.at(a->getId()).at("Foreign"), "written past the storage");
    EXPECT_EQ(inFile.at(b->getId()).at("name"), "B2");
    // Attribute regions are part of the full snapshot and left out of the one with regions only.
    EXPECT_EQ(inFile.count(attribute->getId()), contents == IStorage::SnapshotContents::Everything ? 1u : 0u);
    // Goes by what the file holds, so an object that the snapshot does not know fails as well as
    // one with a missing, stale or extra tag.
    for (const auto& [id, tags] : inFile) {
      const auto object = snapshot->getObject(id);
      ASSERT_TRUE(object) << id;
      EXPECT_EQ(object->getType(), tags.at("type")) << id;
      EXPECT_EQ(object->getMetaInformation().getValues(), tags) << id;
    }
    EXPECT_EQ(snapshot->getObject(gone->getId()), nullptr);
    // Catches regions that the snapshot lists beyond those of the project, which the loop over the
    // file would not notice.
    EXPECT_EQ(snapshot->getRegions().size(), storage().getRegions().size());
  }
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
