#include "tavri/ms/storage/hdf5/HDF5Storage.h"

#include <boost/lexical_cast.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <limits>
#include <mutex>
#include <tuple>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/BinarySvmModel.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/LDAComponentAnalysis.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/NMF.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/PLSA.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionRasterSummary.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SVMComponentAnalysis.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageVisitor.h"
#include "tavri/ms/StructuralSvmModel.h"
#include "tavri/ms/SvmModel.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/importer/Builder.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/IncompleteImportException.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/NotTavriFormatException.h"
#include "tavri/ms/storage/hdf5/SchemaVersion.h"
#include "tavri/ms/storage/hdf5/WrongSchemaVersionException.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/TimeStamp.h"

namespace tavri::ms::storage::hdf5 {

namespace {

const utils::Logger& hdf5StorageLogger() {
  static const utils::Logger logger("HDF5Storage");
  return logger;
}

constexpr std::uint64_t kHDF5StorageToEnd = std::numeric_limits<std::uint64_t>::max();

template <typename Kind>
std::shared_ptr<StorageObject> hdf5StorageMake(HDF5Storage& storage, const std::string& id, const Hdf5Path&) {
  return std::make_shared<Kind>(storage.shared_from_this(), id);
}

// Resolves "to the end" and checks an inclusive index range against the extent.
std::pair<std::uint64_t, std::uint64_t> hdf5StorageRange(const char* what, std::uint64_t first, std::uint64_t last,
                                                         std::uint64_t count) {
  if (last == kHDF5StorageToEnd && count > 0) last = count - 1;
  if (first > last || last >= count) {
    throw InvalidParameterException(std::string("Intensity block: ") + what + " " + std::to_string(first) + " to " +
                                    std::to_string(last) + " is outside the " + std::to_string(count) + " " + what +
                                    " of the project");
  }
  return {first, last};
}

}  // namespace

const std::vector<HDF5Storage::ObjectKind>& HDF5Storage::getObjectKinds() {
  static const std::vector<ObjectKind> kinds = {
      {kSamplePositions, &hdf5StorageMake<SamplePositions>},
      {kPeakList, &hdf5StorageMake<PeakList>},
      {kMzRange, &hdf5StorageMake<MzRange>},
      {kMeanSpectrum, &hdf5StorageMake<MeanSpectrum>},
      {kRegion, &hdf5StorageMake<Region>},
      {kAttributeRegion, &hdf5StorageMake<AttributeRegion>},
      {kAttributeValueRegion, &hdf5StorageMake<AttributeValueRegion>},
      {kRegistration,
       [](HDF5Storage& storage, const std::string& id, const Hdf5Path& path) -> std::shared_ptr<StorageObject> {
         std::uint64_t index = 0;
         storage.file_->readValue(path.append(kIndex), index);
         return std::make_shared<Registration>(storage.shared_from_this(), id, index);
       }},
      {kThresholdMzRange, &hdf5StorageMake<ThresholdMzRange>},
      {kCorrelationMzRange, &hdf5StorageMake<CorrelationMzRange>},
      {kHypothesisTestMzRange, &hdf5StorageMake<HypothesisTestMzRange>},
      {kBookmark, &hdf5StorageMake<Bookmark>},
      {kInteractiveLabels, &hdf5StorageMake<InteractiveLabels>},
      {kLabels, &hdf5StorageMake<Labels>},
      {kLdaModel, &hdf5StorageMake<LdaModel>},
      {kSvmModel, &hdf5StorageMake<SvmModel>},
      {kBinarySvmModel, &hdf5StorageMake<BinarySvmModel>},
      {kStructuralSvmModel, &hdf5StorageMake<StructuralSvmModel>},
      {kPca, &hdf5StorageMake<PCA>},
      {kPlsa, &hdf5StorageMake<PLSA>},
      {kNmf, &hdf5StorageMake<NMF>},
      {kLda, &hdf5StorageMake<LDAComponentAnalysis>},
      {kSvm, &hdf5StorageMake<SVMComponentAnalysis>},
      {kOpticalImage, &hdf5StorageMake<OpticalImage>},
      {kSpectraGroup, &hdf5StorageMake<SpectraGroup>},
      {kNormalization, &hdf5StorageMake<Normalization>},
  };
  return kinds;
}

HDF5Storage::HDF5Storage(const std::shared_ptr<HDF5File>& file, const Hdf5Path& root) : file_(file), root_(root) {
  TAVRI_ASSERT_NOT_NULL(file);
  // The version lives at the top of the file, also for a snapshot rooted further down.
  const Hdf5Path version = Hdf5Path().append(kVersion);
  if (!file_->hasElement(version)) throw NotTavriFormatException();
  std::uint64_t fileVersion = 0;
  file_->readValue(version, fileVersion);
  if (fileVersion != getCurrentSchemaVersion()) {
    throw WrongSchemaVersionException(fileVersion, getCurrentSchemaVersion());
  }
}

std::shared_ptr<HDF5Storage> HDF5Storage::open(const std::string& fileName) {
  // Until the project is accepted nothing of the file changes. Checked where it can be: opened for
  // writing at once, so that the metadata the checks read serves the writes after them; otherwise
  // (a journal beside it, a writer's mark, no right to write) read-only.
  std::shared_ptr<HDF5File> file;
  try {
    file = std::make_shared<HDF5File>(fileName, HDF5File::Access::Checked);
  } catch (const std::exception& e) {
    hdf5StorageLogger().info() << "Checking " << fileName << " read-only: " << e.what();
    file = std::make_shared<HDF5File>(fileName, HDF5File::Access::ReadOnly);
  }
  try {
    // Said first: whatever else such a project lacks comes from the import that stopped.
    const Hdf5Path root;
    if (file->hasTag(root, importer::kImportFinishedKey) && file->getTag(root, importer::kImportFinishedKey) == "false") {
      throw IncompleteImportException();
    }
    auto storage = create(file, Hdf5Path());
    file->reopenForWriting();
    storage->purgeSnapshots();
    return storage;
  } catch (const WrongSchemaVersionException&) {
    throw;
  } catch (const IncompleteImportException&) {
    throw;
  } catch (const std::exception& e) {
    // Damaged as it is: the journal that did not belong to it is what the user must hear of.
    file->throwIfJournalSetAside(e.what());
    throw;
  }
}

std::shared_ptr<HDF5Storage> HDF5Storage::create(const std::shared_ptr<HDF5File>& file, const Hdf5Path& root) {
  return create(file, root, {}, nullptr);
}

std::shared_ptr<HDF5Storage> HDF5Storage::create(const std::shared_ptr<HDF5File>& file, const Hdf5Path& root,
                                                 const HDF5File::KnownTags& knownTags, CopiedGroups* regions) {
  // Shared before anything is loaded: every loaded object keeps a weak reference to it.
  std::shared_ptr<HDF5Storage> storage(new HDF5Storage(file, root));
  // Held while loading, though no other thread knows the storage yet: the objects made within a
  // walk of the file take it, and the storage's mutex comes before the file's everywhere else.
  const std::lock_guard<std::recursive_mutex> lock(storage->getMutex());
  // Noting from before the first read: every tag kept from then on is forgotten once written.
  if (root.isRoot()) {
    storage->tagWrites_ = file->noteTagWrites();
    storage->structureWrites_ = file->noteStructureWrites();
  }
  storage->initializeCaches(knownTags, regions);
  if (!storage->regionsIndexed_) storage->structureWrites_.reset();
  storage->buildRegionGraph();
  storage->openingMembers_.clear();
  return storage;
}

HDF5Storage::~HDF5Storage() {
  try {
    if (!root_.isRoot()) file_->remove(root_);
    spectraDataset_.close();
    imagesDataset_.close();
    flush();
  } catch (const std::exception& e) {
    hdf5StorageLogger().error() << "Closing the storage failed: " << e.what();
  }
}

void HDF5Storage::initializeCaches(const HDF5File::KnownTags& knownTags, CopiedGroups* regions) {
  // Every check comes before the first write: a refused project is left as it was.
  const Hdf5Path snapshots = root_.append(kStorageSnapshots);
  if (!file_->hasElement(snapshots) || !file_->isGroup(snapshots)) {
    throw Hdf5Exception("Missing group " + snapshots.toString());
  }
  buildObjectIndex(knownTags, regions);
  if (!std::dynamic_pointer_cast<Region>(doGetObject(kRegions))) {
    throw Hdf5Exception("Missing root region " + root_.append(kRegions).toString());
  }
  extent_ = checkSpectraLayout();
  checkRegistrations(extent_.spots);
  readMeasurementRasterIndices(extent_.spots);
  openSpectra();
  // Every region's spots are the root's: read once here, kept by the root region, and checked
  // as they are read.
  doGetRootRegion()->getSharedSpots();
  auto& rootEntry = objects_.insert("/", root_);
  // Made from the tags the walk has read there, which may hold long texts (a name per spot).
  if (rootTags_) loadingTags_.emplace(root_, std::move(*rootTags_));
  rootTags_.reset();
  objects_.setObject(rootEntry, std::make_shared<StorageObject>(shared_from_this(), "/"));
  loadingTags_.reset();
  purgeSnapshots();
}

void HDF5Storage::purgeSnapshots() {
  // Only what is there is removed, so opening a tidy project writes nothing. A file opened
  // read-only keeps its leftovers; the index has skipped them.
  if (file_->isReadOnly()) return;
  const Hdf5Path snapshots = root_.append(kStorageSnapshots);
  for (const auto& member : file_->getChildElements(snapshots)) file_->remove(snapshots.append(member));
  if (!root_.isRoot()) return;
  const Hdf5Path meanSpectra = root_.append(kMeanSpectra);
  if (!file_->hasElement(meanSpectra)) return;
  for (const auto& id : file_->getChildGroups(meanSpectra)) {
    const Hdf5Path path = meanSpectra.append(id);
    if (file_->hasTag(path, kDeleted)) file_->remove(path);
  }
}

void HDF5Storage::buildObjectIndex(const HDF5File::KnownTags& knownTags, CopiedGroups* regions) {
  // Breadth first, so that an id found twice keeps its shallowest path; a group that is its own
  // descendant through a hard link is refused by the walk.
  const Hdf5Path snapshots = root_.append(kStorageSnapshots);
  const Hdf5Path meanSpectra = root_.append(kMeanSpectra);
  const Hdf5Path regionsPath = root_.append(kRegions);
  const auto index = [&](HDF5File::GroupVisit& group) {
    const Hdf5Path& path = group.path;
    // What the purge removes is never loaded: snapshots left behind, mean spectra marked deleted.
    if (path == snapshots) return false;
    if (root_.isRoot() && group.tags.count(kDeleted) != 0 && path.getParent() == meanSpectra) return false;
    const auto type = group.tags.find(kType);
    // The index of "Regions" stands for the file there only when every group in it is an object
    // or a region's links to its mean spectra, each linked once.
    const bool inRegions = regionsPath.isPrefixOf(path);
    if (inRegions && group.links > 1) regionsIndexed_ = false;
    // A group without a "type" tag is no object.
    if (type == group.tags.end() || type->second.empty()) {
      if (inRegions && path.getLastId().toString() != kMeanSpectra) regionsIndexed_ = false;
      if (path == root_) rootTags_ = std::move(group.tags);
      return true;
    }
    const std::string id = path == root_ ? std::string("/") : path.getLastId().toString();
    auto& entry = objects_.insert(id, path);
    if (entry.path != path) {
      regionsIndexed_ = false;
      // A region met again at a place under "Regions" is listed there: a second link elsewhere in
      // a damaged file would otherwise take it and everything below it out of the region tree.
      if (inRegions && type->second == kRegion && !regionsPath.isPrefixOf(entry.path)) entry.path = path;
    }
    // Asked of every region when attributes are checked: known from here on without a look.
    const auto& dataSets = group.childDataSets;
    entry.outlined = std::any_of(dataSets.begin(), dataSets.end(),
                                 [](const Hdf5Id& member) { return member.toString() == kPolygonOffsets; });
    if (!path.isRoot()) openingMembers_[path.getParent()].emplace_back(id, type->second);
    const std::string typeName = type->second;
    if (tagWrites_) entry.tags = group.tags;
    // The group's tags go to the object made from them: neither the walk nor the copied
    // regions' list looks at them again.
    loadingTags_.emplace(path, std::move(group.tags));
    auto object = makeObject(path, typeName);
    loadingTags_.reset();
    objects_.setObject(entry, object);
    entry.type = typeName;
    // A value's "Regions" group holds links to regions, no objects: the region graph reads them.
    const auto& below = group.childGroups;
    return !(typeName == kAttributeValueRegion && below.size() == 1 && below.front().toString() == kRegions);
  };
  // What a region's group holds beside its sub-regions is written as datasets only: their headers
  // stay unread.
  const auto regionDataSets = [](const std::map<std::string, std::string>& tags, const std::string& member) {
    if (member != kSpotList && member != kPolygonOffsets && member != kPolygonPoints) return false;
    const auto type = tags.find(kType);
    return type != tags.end() && type->second == kRegion;
  };
  if (!regions) {
    file_->walkGroups(root_, index, knownTags, {}, regionDataSets);
    return;
  }
  file_->walkGroups(
      root_, index, knownTags, [&regionsPath](const Hdf5Path& path) { return path == regionsPath; }, regionDataSets);
  for (auto& group : *regions) {
    if (!index(group)) continue;
    // Looked up when first asked rather than listed here.
    objects_.get(group.path.getLastId().toString()).outlined.reset();
  }
}

void HDF5Storage::checkRegistrations(std::uint64_t spots) {
  if (!std::dynamic_pointer_cast<Registration>(doGetObject("0"))) {
    throw Hdf5Exception("Missing initial registration " + root_.append(kRegistrations).append("0").toString());
  }
  for (const auto& registration : getRegistrations()) checkRegistrationLayout(*registration, spots);
}

void HDF5Storage::loadRegistration(std::uint64_t index) {
  if (registrationsLoaded_.count(index) != 0) return;
  // Read as opening once did: a later registration of the same index wins.
  std::optional<std::pair<HDF5File::DoubleMatrix, HDF5File::DoubleMatrix>> loaded;
  for (const auto& registration : getRegistrations()) {
    if (registration->getIndex() != index) continue;
    const Hdf5Path& path = getPath(*registration);
    HDF5File::DoubleMatrix stored;
    file_->readMatrix(path.append(kCoordinates), stored);
    // Homogeneous points: x, y, z and a fourth row of ones.
    HDF5File::DoubleMatrix coordinates(4, stored.size2(), 0.0);
    for (std::size_t row = 0; row < std::min<std::size_t>(3, stored.size1()); ++row) {
      for (std::size_t column = 0; column < stored.size2(); ++column) coordinates(row, column) = stored(row, column);
    }
    for (std::size_t column = 0; column < stored.size2(); ++column) coordinates(3, column) = 1.0;
    HDF5File::DoubleMatrix sizes;
    file_->readMatrix(path.append(kSpotSizes), sizes);
    loaded.emplace(std::move(coordinates), std::move(sizes));
  }
  // Kept only once read whole: a failed read is tried again at the next use.
  if (loaded) {
    coordinates_[index] = std::move(loaded->first);
    spotSizes_[index] = std::move(loaded->second);
  }
  registrationsLoaded_.insert(index);
}

void HDF5Storage::openSpectra() {
  const Hdf5Path& path = getPath(*getSpectraGroups());
  spectraDataset_ = file_->openDataSet(path.append(kSpectra));
  // A chunk of "images" holds 16 whole ion images, and an image reads a few bins of it once:
  // a cache of many such chunks costs more fresh memory than it saves decompressing.
  imagesDataset_ = file_->openDataSet(path.append(kImages), HDF5File::ChunkCache::LastChunk);
}

std::shared_ptr<StorageObject> HDF5Storage::loadObject(const Hdf5Path& path) {
  TAVRI_ASSERT(file_->hasElement( path ), "Requested object for invalid path");
  return makeObject(path, file_->getTag(path, kType));
}

std::shared_ptr<StorageObject> HDF5Storage::makeObject(const Hdf5Path& path, const std::string& type) {
  for (const auto& kind : getObjectKinds()) {
    if (type != kind.typeName) continue;
    try {
      return kind.create(*this, path.getLastId().toString(), path);
    } catch (const TavriException&) {
      throw;
    } catch (const std::exception& e) {
      // A tag the object reads as it is made (an attribute's flags) may hold anything.
      throw Hdf5Exception(path.toString() + " of type \"" + type + "\" cannot be loaded: " + e.what());
    }
  }
  throw Hdf5Exception(path.toString() + " has the unknown type \"" + type + "\"");
}

std::vector<Hdf5Path> HDF5Storage::getChildPathsOfType(const Hdf5Path& parent, const std::string& typeName) {
  std::vector<Hdf5Path> paths;
  for (const auto& child : file_->getChildLinks(parent)) {
    Hdf5Path path = parent.append(child);
    const std::string id = path.getLastId().toString();
    // The project's own objects keep their kind; anything else (a dataset beside them, a
    // snapshot's group) is asked of the file.
    const bool known = root_.isRoot() && objects_.contains(id) && objects_.get(id).path == path;
    if (!known && !file_->isGroup(path)) continue;
    const std::string& type = known ? getCachedType(objects_.get(id)) : file_->getTag(path, kType);
    if (type == typeName) paths.push_back(std::move(path));
  }
  return paths;
}

template <typename Kind>
std::vector<std::shared_ptr<Kind>> HDF5Storage::getObjectsOfType(const Hdf5Path& parent, const std::string& typeName) {
  std::vector<std::shared_ptr<Kind>> objects;
  for (const auto& path : getChildPathsOfType(parent, typeName)) {
    objects.push_back(std::dynamic_pointer_cast<Kind>(objects_.get(path.getLastId().toString()).object));
  }
  return objects;
}

Hdf5Path HDF5Storage::createObjectGroup(const Hdf5Path& parent, const std::string& name, const std::string& typeName,
                                        bool registerNow) {
  const Hdf5Path path = parent.append(Hdf5Id::generate());
  file_->createGroup(path);
  writeObjectMembers(path, [&] {
    file_->setTag(path, kType, typeName);
    file_->setTag(path, kName, name);
    file_->setTag(path, kDate, utils::getTimeStamp());
    for (const auto& entry : getDefaultMetaValues()) file_->setTag(path, entry.first, entry.second);
    if (registerNow) registerObject(path);
  });
  return path;
}

void HDF5Storage::writeObjectMembers(const Hdf5Path& path, const std::function<void()>& write) {
  try {
    write();
  } catch (...) {
    abandonObjectGroup(path);
    throw;
  }
}

void HDF5Storage::abandonObjectGroup(const Hdf5Path& path) {
  objects_.eraseBelow(path);
  objects_.erase(path.getLastId().toString());
  regionIdsByHash_.reset();
  try {
    if (file_->hasElement(path)) file_->remove(path);
  } catch (const std::exception& error) {
    // The file then stays at its last flush: its journal restores that state at the next
    // opening, before which the group cannot reach the disk unless a later flush succeeds.
    hdf5StorageLogger().error() << "Could not remove the unfinished object " << path.toString() << ": "
                                << error.what();
  }
}

void HDF5Storage::registerObject(const Hdf5Path& path) {
  auto& entry = objects_.insert(path.getLastId().toString(), path);
  objects_.setObject(entry, loadObject(path));
}

const Hdf5Path& HDF5Storage::getPath(const StorageObject& object) const { return objects_.get(object.getId()).path; }

void HDF5Storage::writeMetaInformation(const Hdf5Path& path, const MetaInformation& metaInformation) {
  for (const auto& entry : metaInformation.getValues()) {
    try {
      file_->setTag(path, entry.first, entry.second);
    } catch (const Hdf5Exception& e) {
      // Reported, not dropped: the caller's cache must not claim what the file does not hold.
      hdf5StorageLogger().error() << "Writing meta value " << entry.first << " of " << path.toString()
                                  << " failed: " << e.what();
      throw;
    }
  }
}

void HDF5Storage::doFlush() { file_->flushAndCollect(); }

std::string HDF5Storage::doGetFileName() { return file_->getFileName(); }

bool HDF5Storage::doIsFileAtItsPath() { return file_->isAtItsPath(); }

void HDF5Storage::doSaveCopy(const std::string& fileName) { file_->saveCopy(fileName); }

std::shared_ptr<Region> HDF5Storage::doGetRootRegion() { return std::dynamic_pointer_cast<Region>(doGetObject(kRegions)); }

std::vector<std::shared_ptr<Region>> HDF5Storage::doGetValueRegions(const AttributeValueRegion& value) {
  const Hdf5Path members = getPath(value).append(kRegions);
  // A link is named by the hashed id of the region it holds: a name that is the hash of a known
  // region's id tells the link's text without a read. Any other link is read.
  if (!regionIdsByHash_) {
    auto& byHash = regionIdsByHash_.emplace();
    byHash.reserve(objects_.size());
    objects_.forEach([&byHash](const std::string& id, const ObjectStore::Entry& entry) {
      if (entry.object && entry.object->getType() == kRegion) byHash.emplace(Hdf5Id(id).hashed().toString(), id);
    });
  }
  const auto known = [this](const std::string& name) -> std::optional<std::string> {
    const auto found = regionIdsByHash_->find(name);
    if (found == regionIdsByHash_->end()) return std::nullopt;
    return found->second;
  };
  std::vector<std::shared_ptr<Region>> regions;
  for (const auto& member : file_->getStrings(members, known)) {
    // A link to a region that is gone stays an empty entry: one entry per stored link.
    regions.push_back(std::dynamic_pointer_cast<Region>(doGetObject(member.second)));
  }
  return regions;
}

std::vector<std::shared_ptr<Region>> HDF5Storage::doGetRegions() {
  // The regions below each region from one look at the object store: listing each region's
  // group would cost HDF5 as much as the group's path is long, for every level of a deep chain.
  using Child = std::pair<std::string, std::shared_ptr<Region>>;
  std::vector<std::string> candidates;
  objects_.forEach([&candidates](const std::string& id, const ObjectStore::Entry& entry) {
    if (std::dynamic_pointer_cast<Region>(entry.object) && !entry.path.isRoot()) candidates.push_back(id);
  });
  std::unordered_map<Hdf5Path, std::vector<Child>, Hdf5Path::Hash> children;
  for (const auto& id : candidates) {
    auto& entry = objects_.get(id);
    // A group listed by its kind: a region whose "type" was written over is none any more.
    const std::string type = root_.isRoot() ? getCachedType(entry) : file_->getTag(entry.path, kType);
    if (type != kRegion) continue;
    children[entry.path.getParent()].emplace_back(entry.path.getLastId().toString(),
                                                  std::dynamic_pointer_cast<Region>(entry.object));
  }
  // Depth first, each region's sub-regions in the name order of their groups, the last one first.
  const auto push = [&children](const Hdf5Path& parent, std::vector<std::shared_ptr<Region>>& stack) {
    const auto found = children.find(parent);
    if (found == children.end()) return;
    auto& below = found->second;
    std::sort(below.begin(), below.end(), [](const Child& a, const Child& b) { return a.first < b.first; });
    for (auto& child : below) stack.push_back(std::move(child.second));
  };
  std::vector<std::shared_ptr<Region>> regions;
  std::vector<std::shared_ptr<Region>> stack;
  push(root_.append(kRegions), stack);
  while (!stack.empty()) {
    auto region = std::move(stack.back());
    stack.pop_back();
    push(getPath(*region), stack);
    regions.push_back(std::move(region));
  }
  return regions;
}

std::vector<std::shared_ptr<AttributeValueRegion>> HDF5Storage::doGetAttributeValueRegions(
    const StorageObject& attribute) {
  return getObjectsOfType<AttributeValueRegion>(getPath(attribute), kAttributeValueRegion);
}

std::vector<std::shared_ptr<Region>> HDF5Storage::doGetChildRegions(const StorageObject& region) {
  const Hdf5Path& path = getPath(region);
  if (openingMembers_.empty()) return getObjectsOfType<Region>(path, kRegion);
  // While opening, the walk over the file has just listed every group's members.
  std::vector<std::shared_ptr<Region>> regions;
  const auto found = openingMembers_.find(path);
  if (found == openingMembers_.end()) return regions;
  for (const auto& member : found->second) {
    if (member.second == kRegion) regions.push_back(std::dynamic_pointer_cast<Region>(objects_.get(member.first).object));
  }
  return regions;
}

std::shared_ptr<StorageObject> HDF5Storage::doGetObject(const std::string& id) {
  const auto* entry = objects_.find(id);
  if (!entry) return nullptr;
  TAVRI_ASSERT_NOT_NULL(entry->object);
  return entry->object;
}

bool HDF5Storage::doContainsObject(const StorageObject& object) {
  return objects_.contains(object.getId()) && file_->hasElement(getPath(object));
}

void HDF5Storage::doVisitObjects(StorageVisitor& visitor) {
  std::function<void(const Hdf5Path&)> visit = [&](const Hdf5Path& path) {
    const auto object = getObject(path.getLastId().toString());
    if (object) visitor.onEnter(object);
    for (const auto& child : file_->getChildGroups(path)) visit(path.append(child));
    if (object) visitor.onLeave(object);
  };
  for (const auto& child : file_->getChildGroups(root_)) visit(root_.append(child));
}

const MetaInformation& HDF5Storage::doGetGlobalMetaInformation() {
  // The root object's, as opening read them, until they are written.
  if (!globalMetaInformation_) globalMetaInformation_ = objects_.get("/").object->getMetaInformation();
  return *globalMetaInformation_;
}

void HDF5Storage::doSetGlobalMetaInformation(const MetaInformation& metaInformation) {
  try {
    writeMetaInformation(root_, metaInformation);
  } catch (...) {
    globalMetaInformation_ = doGetMetaInformation(*objects_.get("/").object);
    throw;
  }
  globalMetaInformation_ = doGetMetaInformation(*objects_.get("/").object);
}

MetaInformation HDF5Storage::doGetMetaInformation(const StorageObject& object) {
  auto& entry = objects_.get(object.getId());
  if (loadingTags_ && loadingTags_->first == entry.path) {
    MetaInformation metaInformation(std::move(loadingTags_->second));
    loadingTags_.reset();
    rememberName(entry, metaInformation.getValues());
    return metaInformation;
  }
  // One reading of the group for all its tags: opening a project reads every object's.
  MetaInformation metaInformation(file_->getTagValues(entry.path));
  rememberName(entry, metaInformation.getValues());
  if (tagWrites_) entry.tags = metaInformation.getValues();
  return metaInformation;
}

void HDF5Storage::doRemoveMetaValue(const StorageObject& object, const std::string& key) {
  if (key == kType || key == kName || key == kDate) return;
  try {
    file_->removeTag(getPath(object), key);
  } catch (const Hdf5Exception&) {
    // Removing a key the object does not have changes nothing.
  }
}

void HDF5Storage::doSetMetaInformation(const StorageObject& object, const MetaInformation& metaInformation) {
  // Copies carry the source's "name" among their meta values.
  const bool named = metaInformation.getValues().count(kName) != 0;
  const bool typed = metaInformation.getValues().count(kType) != 0;
  try {
    writeMetaInformation(getPath(object), metaInformation);
  } catch (...) {
    if (named) nameWritten(object.getId(), nullptr);
    if (typed) typeWritten(object.getId());
    throw;
  }
  if (named) nameWritten(object.getId(), nullptr);
  if (typed) typeWritten(object.getId());
}

void HDF5Storage::doSetMetaValue(const StorageObject& object, const std::string& key, const std::string& value) {
  const Hdf5Path& path = getPath(object);
  const std::lock_guard<std::recursive_mutex> fileLock(file_->getMutex());
  forgetWrittenTags();
  try {
    file_->setTag(path, key, value);
    keepWrittenTag(object.getId(), key, value);
  } catch (const Hdf5Exception& e) {
    hdf5StorageLogger().error() << "Writing meta value " << key << " of " << path.toString() << " failed: " << e.what();
    if (key == kName) nameWritten(object.getId(), nullptr);
    throw;
  }
  // An empty value removes the tag: the name is read again rather than guessed.
  if (key == kName) nameWritten(object.getId(), nullptr);
  if (key == kType) typeWritten(object.getId());
}

std::shared_ptr<SpectraGroup> HDF5Storage::doGetSpectraGroups() {
  const auto groups = getObjectsOfType<SpectraGroup>(root_.append(kSpectraGroups), kSpectraGroup);
  return groups.empty() ? nullptr : groups.front();
}

Hdf5Path HDF5Storage::getCollectionForWriting(const char* name) {
  // Projects may lack the collections that start empty; the first object creates its group.
  const Hdf5Path path = root_.append(name);
  if (!file_->hasElement(path)) file_->createGroup(path);
  return path;
}

std::int64_t HDF5Storage::readSpotCount() {
  return boost::lexical_cast<std::int64_t>(file_->getTag(Hdf5Path(), kNSpots));
}

SpotList HDF5Storage::doGetSpotList(const StorageObject& object) {
  if (object.getType() != kSpectraGroup) {
    const Hdf5Path path = getPath(object).append(kSpotList);
    checkSpotValues(path);
    std::vector<std::uint64_t> spots;
    file_->readVector(path, spots);
    checkSpotsOfList(path, spots);
    return SpotList(std::move(spots));
  }
  const std::int64_t count = readSpotCount();
  std::vector<std::uint64_t> spots(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
  for (std::size_t spot = 0; spot < spots.size(); ++spot) spots[spot] = spot;
  return SpotList(std::move(spots));
}

std::shared_ptr<AttributeValueRegion> HDF5Storage::doAddAttributeValueRegion(const AttributeRegion& attribute,
                                                                            const std::string& name) {
  const Hdf5Path path = createObjectGroup(getPath(attribute), name, kAttributeValueRegion, true);
  writeObjectMembers(path, [&] { file_->createGroup(path.append(kRegions)); });
  return std::dynamic_pointer_cast<AttributeValueRegion>(doGetObject(path.getLastId().toString()));
}

void HDF5Storage::doAddValueRegion(const AttributeValueRegion& value, const Region& region) {
  const Hdf5Id regionId(region.getId());
  file_->setString(getPath(value).append(kRegions).append(regionId.hashed()), region.getId());
}

std::shared_ptr<Region> HDF5Storage::doAddRegion(const Region& parent, const std::string& name,
                                                 const std::vector<std::uint64_t>& spots, const PolygonSet& polygons) {
  const Hdf5Path& parentPath = getPath(parent);
  // Spot lists may come from import files: refuse what the project does not hold before
  // anything is written.
  const std::int64_t spotCount = readSpotCount();
  for (const auto spot : spots) {
    if (spotCount < 0 || spot >= static_cast<std::uint64_t>(spotCount)) {
      throw InvalidParameterException("Region " + name + ": spot " + std::to_string(spot) +
                                      " is outside the project's " + std::to_string(spotCount) + " spots");
    }
  }
  std::shared_ptr<Registration> registration;
  if (!spots.empty()) {
    registration = getRegistration();
    if (!registration) throw TavriException("Region " + name + ": the project has no initial registration");
  }
  RegionRasterSummary summary;
  for (const auto spot : spots) summary.add(doGetSpotSize(*registration, spot));

  const Hdf5Path path = createObjectGroup(parentPath, name, kRegion, false);
  const std::string id = path.getLastId().toString();
  std::shared_ptr<Region> region;
  writeObjectMembers(path, [&] {
    file_->writeVector(path.append(kSpotList), spots);
    file_->setTag(path, kRasters, summary.getRastersText());
    file_->setTag(path, kArea, summary.getAreaText());
    // Loaded after its tags are written, so the cached meta information holds them.
    registerObject(path);
    if (regionIdsByHash_) regionIdsByHash_->emplace(Hdf5Id(id).hashed().toString(), id);
    region = std::dynamic_pointer_cast<Region>(doGetObject(id));
    region->setPolygons(polygons);
  });
  return region;
}

PolygonSet HDF5Storage::doGetPolygons(const StorageObject& object) {
  auto& entry = objects_.get(object.getId());
  const Hdf5Path& path = entry.path;
  PolygonSet polygons;
  if (!entry.outlined) entry.outlined = file_->hasElement(path.append(kPolygonOffsets));
  if (!*entry.outlined) return polygons;
  std::vector<std::uint64_t> offsets;
  std::vector<double> points;
  file_->readVector(path.append(kPolygonOffsets), offsets);
  file_->readVector(path.append(kPolygonPoints), points);
  polygons.reserve(offsets.size());
  std::size_t position = 0;
  for (std::size_t index = 0; index < offsets.size(); ++index) {
    const std::size_t end = index + 1 < offsets.size() ? static_cast<std::size_t>(offsets[index + 1]) : points.size();
    PolygonSet::Polygon polygon;
    while (position < end && position + 1 < points.size()) {
      polygon.push_back({points[position], points[position + 1]});
      position += 2;
    }
    polygons.addPolygon(polygon);
  }
  return polygons;
}

void HDF5Storage::doSetPolygons(const StorageObject& object, const PolygonSet& polygons) {
  auto& entry = objects_.get(object.getId());
  const Hdf5Path& path = entry.path;
  std::vector<std::uint64_t> offsets;
  std::vector<double> points;
  offsets.reserve(polygons.size());
  for (const auto& polygon : polygons.getPolygons()) {
    offsets.push_back(points.size());
    for (const auto& point : polygon) {
      points.push_back(point.x);
      points.push_back(point.y);
    }
  }
  // Looked at again after a failure half way.
  entry.outlined.reset();
  if (file_->hasElement(path.append(kPolygonOffsets))) file_->remove(path.append(kPolygonOffsets));
  if (file_->hasElement(path.append(kPolygonPoints))) file_->remove(path.append(kPolygonPoints));
  if (!points.empty()) {
    file_->writeVector(path.append(kPolygonOffsets), offsets);
    file_->writeVector(path.append(kPolygonPoints), points);
  }
  entry.outlined = !points.empty();
}

std::vector<std::shared_ptr<AttributeRegion>> HDF5Storage::doGetAttributeRegions() {
  const Hdf5Path attributes = root_.append(kAttributeRegions);
  if (!file_->hasElement(attributes)) return {};
  return getObjectsOfType<AttributeRegion>(attributes, kAttributeRegion);
}

std::shared_ptr<AttributeRegion> HDF5Storage::doAddAttributeRegion(const std::string& name, std::int32_t valueType) {
  const Hdf5Path path = createObjectGroup(getCollectionForWriting(kAttributeRegions), name, kAttributeRegion, true);
  writeObjectMembers(path, [&] { file_->writeValue(path.append(kValueType), valueType); });
  return std::dynamic_pointer_cast<AttributeRegion>(doGetObject(path.getLastId().toString()));
}

std::int32_t HDF5Storage::doGetValueType(const AttributeRegion& attribute) {
  std::int32_t valueType = 0;
  file_->readValue(getPath(attribute).append(kValueType), valueType);
  return valueType;
}

void HDF5Storage::doSetValueType(const AttributeRegion& attribute, std::int32_t valueType) {
  file_->writeValue(getPath(attribute).append(kValueType), valueType);
}

void HDF5Storage::doRemoveValueRegion(const AttributeValueRegion& value, const Region& region) {
  const Hdf5Path member = getPath(value).append(kRegions).append(Hdf5Id(region.getId()).hashed());
  if (file_->hasElement(member)) file_->remove(member);
}

std::string HDF5Storage::doGetName(const StorageObject& object) {
  auto& entry = objects_.get(object.getId());
  if (!root_.isRoot()) return file_->getTag(entry.path, kName);
  return getCachedName(entry);
}

void HDF5Storage::doRenameObject(const StorageObject& object, const std::string& name) {
  const std::lock_guard<std::recursive_mutex> fileLock(file_->getMutex());
  forgetWrittenTags();
  try {
    file_->setTag(getPath(object), kName, name);
    keepWrittenTag(object.getId(), kName, name);
  } catch (...) {
    nameWritten(object.getId(), nullptr);
    throw;
  }
  nameWritten(object.getId(), &name);
}

void HDF5Storage::doRemoveObject(const StorageObject& object) {
  // Removing an object again finds nothing to remove.
  if (!objects_.contains(object.getId())) return;
  const Hdf5Path path = getPath(object);
  if (!file_->hasElement(path)) return;
  const Hdf5Path snapshots = Hdf5Path().append(kStorageSnapshots);
  if (object.getType() == kMeanSpectrum && file_->hasElement(snapshots) && !file_->getChildGroups(snapshots).empty()) {
    // A snapshot may still read it: mark it, the next opening removes it.
    file_->setTag(path, kDeleted, "true");
  } else {
    file_->remove(path);
    // Objects kept inside the group (binary models of an SVM model, an LDA model's linked
    // analysis) are gone from this path too.
    objects_.eraseBelow(path);
  }
  // The entry goes only once the file has changed, so a failed removal leaves both in place.
  objects_.erase(object.getId());
  if (!deferFlush()) file_->flushAndCollect();
}

std::shared_ptr<StorageObject> HDF5Storage::doGetParentRegion(const StorageObject& object) {
  const std::string parentId = getPath(object).getParent().getLastId().toString();
  if (!objects_.contains(parentId)) return nullptr;
  return objects_.get(parentId).object;
}

std::shared_ptr<SamplePositions> HDF5Storage::doGetGlobalMassAxis(const SpectraGroup&) {
  return std::dynamic_pointer_cast<SamplePositions>(objects_.get(kGlobalMassAxis).object);
}

std::vector<double> HDF5Storage::doGetPositions(const SamplePositions& samplePositions) {
  std::vector<double> positions;
  file_->readVector(getPath(samplePositions).append(kSamplePositions), positions);
  return positions;
}

math::HomogeneousPoint HDF5Storage::doGetSpotCoordinates(const Registration& registration, std::uint64_t spot) {
  loadRegistration(registration.getIndex());
  const auto found = coordinates_.find(registration.getIndex());
  if (found == coordinates_.end() || spot >= found->second.size2()) {
    throw InvalidParameterException("Registration " + std::to_string(registration.getIndex()) +
                                    " has no coordinates for spot " + std::to_string(spot));
  }
  math::HomogeneousPoint point(4);
  for (std::size_t row = 0; row < 4; ++row) point(row) = found->second(row, spot);
  return point;
}

std::vector<double> HDF5Storage::doGetSpotSize(const Registration& registration, std::uint64_t spot) {
  loadRegistration(registration.getIndex());
  const auto found = spotSizes_.find(registration.getIndex());
  if (found == spotSizes_.end()) return {};
  if (spot >= found->second.size2()) {
    throw InvalidParameterException("Registration " + std::to_string(registration.getIndex()) +
                                    " has no spot size for spot " + std::to_string(spot));
  }
  std::vector<double> size(found->second.size1());
  for (std::size_t row = 0; row < size.size(); ++row) size[row] = found->second(row, spot);
  return size;
}

std::int32_t HDF5Storage::doGetMeasurementRasterIndex(const Registration& registration, std::uint64_t spot) {
  if (registration.getIndex() >= measurementRasterIndices_.size1() || spot >= measurementRasterIndices_.size2()) {
    throw InvalidParameterException("Registration " + std::to_string(registration.getIndex()) +
                                    " has no measurement raster for spot " + std::to_string(spot));
  }
  return measurementRasterIndices_(registration.getIndex(), spot);
}

TransformMatrix HDF5Storage::doGetPixelToWorld(const Registration& registration, std::int32_t raster) {
  HDF5File::DoubleMatrix matrix;
  file_->readMatrix(getPath(registration).append(kRasters).append(std::to_string(raster)).append(kPixelToWorld), matrix);
  return TransformMatrix(matrix);
}

std::vector<std::shared_ptr<Registration>> HDF5Storage::doGetRegistrations() {
  return getObjectsOfType<Registration>(root_.append(kRegistrations), kRegistration);
}

std::shared_ptr<Registration> HDF5Storage::doGetRegistration() {
  return std::dynamic_pointer_cast<Registration>(doGetObject("0"));
}

std::pair<std::uint64_t, std::uint64_t> HDF5Storage::getSpectraExtent() const { return {extent_.bins, extent_.spots}; }

// The storage's mutex guards only the look at the extent and the dataset: the rows are read
// beside it, and the file's own checks make sure they are the dataset's.
bool HDF5Storage::doGetIntensityBlockBesideLock(ColumnMajorIntensityBlock& block, std::uint64_t firstBin,
                                                std::uint64_t lastBin, std::uint64_t firstSpot,
                                                std::uint64_t lastSpot) {
  std::shared_ptr<HDF5File> file;
  Hdf5DataSet spectra;
  std::uint64_t bins = 0;
  {
    const std::lock_guard<std::recursive_mutex> lock(getMutex());
    if (!file_) return false;
    std::uint64_t spots = 0;
    std::tie(bins, spots) = getSpectraExtent();
    if (lastSpot == kHDF5StorageToEnd && spots > 0) lastSpot = spots - 1;
    // As doGetIntensityBlock reads "spectra": every bin of fewer spots than bins.
    if (bins == 0 || firstBin != 0 || (lastBin != kHDF5StorageToEnd && lastBin + 1 != bins) || firstSpot > lastSpot ||
        lastSpot >= spots || lastSpot - firstSpot >= bins - 1) {
      return false;
    }
    file = file_;
    spectra = spectraDataset_;
  }
  block.resize(bins, lastSpot - firstSpot + 1, false);
  return file->readRowsBeside(spectra, firstSpot, lastSpot, bins, &block.data()[0]);
}

void HDF5Storage::doGetIntensityBlock(ColumnMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                                      std::uint64_t firstSpot, std::uint64_t lastSpot) {
  const auto extent = getSpectraExtent();
  const auto bins = hdf5StorageRange("bins", firstBin, lastBin, extent.first);
  const auto spots = hdf5StorageRange("spots", firstSpot, lastSpot, extent.second);
  const std::size_t rows = bins.second - bins.first + 1;
  const std::size_t columns = spots.second - spots.first + 1;
  HDF5File::FloatMatrix read;
  block.resize(rows, columns, false);
  if (spots.second - spots.first < bins.second - bins.first) {
    // Few spots over many bins: rows of "spectra" are the block's columns, already in order. They
    // are read straight into the block's memory (the read keeps storage of the same size): no
    // copy, and no fresh pages for a caller that reads block after block into the same one.
    read.data().swap(block.data());
    try {
      file_->readBlock(spectraDataset_, read, spots.first, spots.second, bins.first, bins.second);
    } catch (...) {
      block.data().swap(read.data());
      throw;
    }
    block.data().swap(read.data());
  } else {
    file_->readBlock(imagesDataset_, read, bins.first, bins.second, spots.first, spots.second);
    block.assign(read);
  }
}

void HDF5Storage::doGetIntensityBlock(RowMajorIntensityBlock& block, std::uint64_t firstBin, std::uint64_t lastBin,
                                      std::uint64_t firstSpot, std::uint64_t lastSpot) {
  const auto extent = getSpectraExtent();
  const auto bins = hdf5StorageRange("bins", firstBin, lastBin, extent.first);
  const auto spots = hdf5StorageRange("spots", firstSpot, lastSpot, extent.second);
  if (spots.second - spots.first < bins.second - bins.first) {
    HDF5File::FloatMatrix read;
    file_->readBlock(spectraDataset_, read, spots.first, spots.second, bins.first, bins.second);
    block.resize(read.size2(), read.size1(), false);
    block.assign(boost::numeric::ublas::trans(read));
  } else {
    // Ion images: rows of "images" are the block's rows.
    file_->readBlock(imagesDataset_, block, bins.first, bins.second, spots.first, spots.second);
  }
}

void HDF5Storage::doSetIntensityBlock(const RowMajorIntensityBlock& block, std::uint64_t firstBin,
                                      std::uint64_t firstSpot) {
  const auto extent = getSpectraExtent();
  const std::uint64_t rows = block.size1();
  const std::uint64_t columns = block.size2();
  if (rows == 0 || columns == 0) return;
  // Both copies are checked before either changes, so they never disagree after a refusal.
  if (firstBin > extent.first || rows > extent.first - firstBin || firstSpot > extent.second ||
      columns > extent.second - firstSpot) {
    throw InvalidParameterException("Intensity block of " + std::to_string(rows) + " bins x " +
                                    std::to_string(columns) + " spots at bin " + std::to_string(firstBin) +
                                    ", spot " + std::to_string(firstSpot) + " does not fit the project's " +
                                    std::to_string(extent.first) + " bins x " + std::to_string(extent.second) +
                                    " spots");
  }
  const std::uint64_t bytes = rows * columns * sizeof(float);
  const std::uint64_t imagesBytes = file_->isCompressed(imagesDataset_) ? bytes / 7 : bytes;
  const std::uint64_t spectraBytes = file_->isCompressed(spectraDataset_) ? bytes / 7 : bytes;
  file_->checkFreeSpace(imagesBytes + spectraBytes);
  file_->writeBlock(imagesDataset_, block, firstBin, firstSpot);
  const HDF5File::FloatMatrix transposed = boost::numeric::ublas::trans(block);
  file_->writeBlock(spectraDataset_, transposed, firstSpot, firstBin);
}

}  // namespace tavri::ms::storage::hdf5
