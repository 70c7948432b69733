#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/storage/hdf5/HDF5FileImpl.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5FileSupport.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/utils/StringUtils.h"

// Strings, attributes and tags of the project file.

namespace tavri::ms::storage::hdf5 {
namespace {

// Hands a write to every log its reader still keeps, and forgets the others.
template <typename Log, typename Add>
void hdf5FileStringsNote(std::vector<std::weak_ptr<Log>>& logs, const Add& add) {
  for (auto log = logs.begin(); log != logs.end();) {
    const auto kept = log->lock();
    if (!kept) {
      log = logs.erase(log);
      continue;
    }
    add(*kept);
    ++log;
  }
}

template <typename Log>
std::shared_ptr<Log> hdf5FileStringsNewLog(std::vector<std::weak_ptr<Log>>& logs) {
  auto log = std::make_shared<Log>();
  logs.push_back(log);
  return log;
}

constexpr std::size_t kHDF5FileLongTagLength = 32000;
// Strings up to this length are kept inside their dataset's header.
constexpr std::size_t kHDF5FileCompactStringLength = 1024;

// Long values, and values that would read as a link, live in a string dataset of their own.
bool hdf5FileTagNeedsStringDataSet(const std::string& value) {
  return value.size() > kHDF5FileLongTagLength || utils::startsWith(value, kTagLinkPrefix);
}

// Text of a string attribute or dataset element read with its own type; variable-length
// strings (as other tools write them) are copied out of the library's buffer.
std::string hdf5FileReadText(hid_t type, const std::function<herr_t(hid_t, void*)>& read, bool& failed,
                             std::optional<std::size_t> fixedSize = std::nullopt) {
  failed = false;
  if (!fixedSize && H5Tis_variable_str(type) > 0) {
    char* text = nullptr;
    if (read(type, &text) < 0) {
      failed = true;
      return {};
    }
    std::string result = text != nullptr ? std::string(text) : std::string();
    H5free_memory(text);
    return result;
  }
  std::string result(fixedSize ? *fixedSize : H5Tget_size(type), '\0');
  if (!result.empty() && read(type, result.data()) < 0) failed = true;
  return result;
}

// The fixed-length, NUL-terminated string type of that length, as tags and strings are written;
// invalid where HDF5 refused the length or, with padFailed set, the padding.
Hdf5Handle hdf5FileMakeStringType(std::size_t length, bool& padFailed) {
  padFailed = false;
  Hdf5Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
  if (!type.valid() || H5Tset_size(type.get(), length) < 0) return Hdf5Handle();
  if (H5Tset_strpad(type.get(), H5T_STR_NULLTERM) < 0) {
    padFailed = true;
    return Hdf5Handle();
  }
  return type;
}

bool hdf5FileIsUuidText(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = text[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (dash ? c != '-' : !hex) return false;
  }
  return true;
}

// The root-level dataset a tag value links to, when the value is a link this layer made:
// the prefix followed by a UUID. Other values that merely begin with the prefix are no links.
std::optional<Hdf5Path> hdf5FileTagLink(const std::string& value) {
  if (!utils::startsWith(value, kTagLinkPrefix)) return std::nullopt;
  const std::string rest = value.substr(std::string(kTagLinkPrefix).size());
  if (!hdf5FileIsUuidText(rest)) return std::nullopt;
  return Hdf5Path().append(Hdf5Id(rest));
}

// An attribute met by the listing, with the size of its raw data.
struct HDF5FileAttributeEntry {
  std::string name;
  hsize_t dataSize;
};

herr_t hdf5FileCollectAttribute(hid_t, const char* name, const H5A_info_t* info, void* data) {
  static_cast<std::vector<HDF5FileAttributeEntry>*>(data)->push_back({name, info->data_size});
  return 0;
}

// All attributes of an open object, in name order.
std::vector<HDF5FileAttributeEntry> hdf5FileAttributes(hid_t object, const std::string& operation,
                                                       const Hdf5Path& where) {
  std::vector<HDF5FileAttributeEntry> attributes;
  hsize_t index = 0;
  if (H5Aiterate2(object, H5_INDEX_NAME, H5_ITER_INC, &index, &hdf5FileCollectAttribute, &attributes) < 0) {
    throwHdf5Failure("HDF5File::" + operation + " : Cannot list the attributes of " + where.toString());
  }
  return attributes;
}

// Names of all attributes of an open object, in name order.
std::vector<std::string> hdf5FileAttributeNames(hid_t object, const std::string& operation, const Hdf5Path& where) {
  std::vector<std::string> names;
  for (auto& attribute : hdf5FileAttributes(object, operation, where)) names.push_back(std::move(attribute.name));
  return names;
}

bool hdf5FileHasAttribute(hid_t object, const std::string& name, const std::string& operation,
                          const Hdf5Path& where) {
  const htri_t exists = H5Aexists(object, name.c_str());
  if (exists < 0) throw Hdf5Exception("HDF5File::" + operation + " : Cannot obtain attribute information " + where.toString());
  return exists > 0;
}

// The raw text of an attribute of an open object, nothing when it is not one string; the one way
// this layer reads attributes. An array or a number would be copied whole into a one-string buffer.
// A listing tells the size of the raw data: for a fixed-length string that size alone says whether
// it holds one element, which saves making a copy of its dataspace. The type this layer writes
// a tag of that size with, where given, is matched in one look instead of a look at each property.
std::optional<std::string> hdf5FileReadAttribute(hid_t object, const std::string& name, const std::string& operation,
                                                 const Hdf5Path& where,
                                                 std::optional<hsize_t> listedSize = std::nullopt,
                                                 hid_t writtenType = H5I_INVALID_HID) {
  const Hdf5Handle attribute(H5Aopen(object, name.c_str(), H5P_DEFAULT), H5Aclose);
  if (!attribute.valid()) throw Hdf5Exception("HDF5File::" + operation + " : Cannot open attribute " + where.toString());
  const Hdf5Handle type(H5Aget_type(attribute.get()), H5Tclose);
  if (!type.valid()) throw Hdf5Exception("HDF5File::" + operation + " : Cannot read attribute " + where.toString());
  if (listedSize && writtenType >= 0 && H5Tequal(type.get(), writtenType) > 0) {
    // Its raw data is exactly one string of the type's size.
    std::string text(*listedSize, '\0');
    if (H5Aread(attribute.get(), writtenType, text.data()) < 0) {
      throw Hdf5Exception("HDF5File::" + operation + " : Cannot read attribute " + where.toString());
    }
    return text;
  }
  if (H5Tget_class(type.get()) != H5T_STRING) return std::nullopt;
  // The size of a fixed-length string learnt here serves the read too.
  std::optional<std::size_t> fixedSize;
  if (listedSize && H5Tis_variable_str(type.get()) == 0) {
    fixedSize = H5Tget_size(type.get());
    if (*listedSize != *fixedSize) return std::nullopt;
  } else {
    const Hdf5Handle space(H5Aget_space(attribute.get()), H5Sclose);
    if (!space.valid()) throw Hdf5Exception("HDF5File::" + operation + " : Cannot read attribute " + where.toString());
    if (H5Sget_simple_extent_npoints(space.get()) != 1) return std::nullopt;
  }
  bool failed = false;
  std::string text = hdf5FileReadText(
      type.get(), [&](hid_t memoryType, void* buffer) { return H5Aread(attribute.get(), memoryType, buffer); },
      failed, fixedSize);
  if (failed) throw Hdf5Exception("HDF5File::" + operation + " : Cannot read attribute " + where.toString());
  return text;
}

std::string hdf5FileRequireOneString(std::optional<std::string> text, const std::string& name,
                                     const std::string& operation, const Hdf5Path& where) {
  if (!text) throw Hdf5Exception("HDF5File::" + operation + " : Attribute " + name + " of " + where.toString() + " is not one string");
  return std::move(*text);
}

herr_t hdf5FileCollectHardLink(hid_t, const char* name, const H5L_info_t* info, void* data) {
  if (info->type == H5L_TYPE_HARD) {
    static_cast<std::vector<std::pair<std::string, haddr_t>>*>(data)->emplace_back(name, info->u.address);
  }
  return 0;
}

// The first element of an open string dataset, one trailing NUL dropped.
std::string hdf5FileReadString(hid_t dataSet, const Hdf5Path& path, const std::string& operation) {
  const Hdf5Handle type(H5Dget_type(dataSet), H5Tclose);
  const Hdf5Handle space = openDataSpace(dataSet, path, operation);
  selectFirstElement(space.get(), path, operation);
  const hsize_t one = 1;
  const Hdf5Handle memory(H5Screate_simple(1, &one, nullptr), H5Sclose);
  bool failed = !type.valid() || !memory.valid();
  std::string text;
  if (!failed) {
    text = hdf5FileReadText(
        type.get(),
        [&](hid_t memoryType, void* buffer) {
          return H5Dread(dataSet, memoryType, memory.get(), space.get(), H5P_DEFAULT, buffer);
        },
        failed);
  }
  if (failed) throw Hdf5Exception("HDF5File::" + operation + " : Unable to read string from file " + path.toString());
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

}  // namespace

std::string HDF5File::getString(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  const Hdf5Handle dataSet = impl_->openDataSet(path, "getString");
  std::string text = hdf5FileReadString(dataSet.get(), path, "getString");
  impl_->count();
  return text;
}

std::vector<std::pair<Hdf5Id, std::string>> HDF5File::getStrings(const Hdf5Path& group) const {
  return getStrings(group, KnownText());
}

std::vector<std::pair<Hdf5Id, std::string>> HDF5File::getStrings(const Hdf5Path& group, const KnownText& known) const {
  Hdf5FileCall call(impl_->mutex);
  std::vector<std::pair<std::string, haddr_t>> links;
  {
    const Hdf5Handle opened(H5Gopen2(impl_->id(), group.toString().c_str(), H5P_DEFAULT), H5Gclose);
    if (!opened.valid()) throwHdf5Failure("HDF5File::getStrings : Cannot open group " + group.toString());
    hsize_t index = 0;
    if (H5Literate(opened.get(), H5_INDEX_NAME, H5_ITER_INC, &index, &hdf5FileCollectHardLink, &links) < 0) {
      throwHdf5Failure("HDF5File::getStrings : Cannot list the members of " + group.toString());
    }
  }
  std::vector<std::pair<Hdf5Id, std::string>> texts;
  texts.reserve(links.size());
  for (const auto& link : links) {
    // Each member read costs a load of its object header: none for one the name tells.
    if (known) {
      if (auto text = known(link.first)) {
        texts.emplace_back(Hdf5Id(link.first), std::move(*text));
        continue;
      }
    }
    Hdf5Id name(link.first);
    const Hdf5Path path = group.append(name);
    // From the link's address: a lookup by name costs a search of the group per member.
    const Hdf5Handle dataSet = impl_->openDataSetAt(link.second, path, "getStrings");
    if (!dataSet.valid()) continue;
    texts.emplace_back(std::move(name), hdf5FileReadString(dataSet.get(), path, "getStrings"));
    impl_->count();
  }
  return texts;
}

void HDF5File::setString(const Hdf5Path& path, const std::string& text) {
  Hdf5FileCall call(impl_->mutex);
  bool padFailed = false;
  const hid_t type = impl_->stringType(text.size(), padFailed);
  if (type < 0) {
    throw Hdf5Exception((padFailed ? "HDF5File::setString : Unable to set strpad"
                                   : "HDF5File::setString : Unable to set string size") +
                        path.toString());
  }
  // Most are links of a few dozen bytes, thousands of them to a group, each a new name.
  const bool compact = text.size() <= kHDF5FileCompactStringLength;
  bool created = false;
  const Hdf5Handle dataSet = impl_->createDataSet(path, type, {1}, "setString", compact, &created);
  if (!created) {
    writeWholeDataSet(dataSet.get(), type, text.data(), 1, path, "setString");
  } else if (H5Dwrite(dataSet.get(), type, H5S_ALL, H5S_ALL, H5P_DEFAULT, text.data()) < 0) {
    // Made here of this very type and one element: nothing to check or convert.
    throwHdf5Failure("HDF5File::setString : Cannot write dataset " + path.toString());
  }
  impl_->count();
}

namespace {

// Names and values of a few dozen characters are the most.
constexpr std::size_t kShortStringTypes = 256;

}  // namespace

hid_t HDF5File::Impl::stringType(std::size_t length, bool& padFailed) {
  padFailed = false;
  if (length > 0 && length < kShortStringTypes) {
    if (shortStringTypes.size() <= length) shortStringTypes.resize(length + 1);
    Hdf5Handle& type = shortStringTypes[length];
    if (!type.valid()) type = hdf5FileMakeStringType(length, padFailed);
    return type.valid() ? type.get() : H5I_INVALID_HID;
  }
  const auto kept = std::find_if(stringTypes.begin(), stringTypes.end(),
                                 [length](const KeptStringType& type) { return type.length == length; });
  if (kept != stringTypes.end()) {
    std::rotate(stringTypes.begin(), kept, kept + 1);
    return stringTypes.front().handle.get();
  }
  Hdf5Handle type = hdf5FileMakeStringType(length, padFailed);
  if (!type.valid()) return H5I_INVALID_HID;
  constexpr std::size_t kKeptStringTypes = 8;
  if (stringTypes.size() == kKeptStringTypes) stringTypes.pop_back();
  stringTypes.insert(stringTypes.begin(), KeptStringType{length, std::move(type)});
  return stringTypes.front().handle.get();
}

bool HDF5File::Impl::addNewTag(const Hdf5Path& path, const std::string& name, const std::string& value) {
  bool padFailed = false;
  const hid_t type = stringType(value.size(), padFailed);
  const hid_t space = oneElementSpace();
  if (type < 0 || space < 0) return false;
  const MemberLocation member = locate(path);
  // HDF5 refuses a taken name, or a missing object, before it changes anything.
  Hdf5Handle attribute(H5Acreate_by_name(member.location, member.name.c_str(), name.c_str(), type, space, H5P_DEFAULT,
                                         H5P_DEFAULT, H5P_DEFAULT),
                       H5Aclose);
  if (!attribute.valid()) {
    H5Eclear2(H5E_DEFAULT);
    return false;
  }
  if (H5Awrite(attribute.get(), type, value.data()) < 0) {
    attribute.close();
    H5Adelete_by_name(member.location, member.name.c_str(), name.c_str(), H5P_DEFAULT);
    throw Hdf5Exception("HDF5File::setTag : Cannot write attribute " + path.toString());
  }
  if (attribute.close() < 0) throw Hdf5Exception("HDF5File::setTag : Cannot close dataset " + path.toString());
  return true;
}

hid_t HDF5File::Impl::writtenTagType(std::size_t length) {
  // A longer tag takes the closer look.
  if (length == 0 || length >= kShortStringTypes) return H5I_INVALID_HID;
  bool padFailed = false;
  return stringType(length, padFailed);
}

hid_t HDF5File::Impl::oneElementSpace() {
  if (!oneElement.valid()) {
    const hsize_t one = 1;
    oneElement = Hdf5Handle(H5Screate_simple(1, &one, nullptr), H5Sclose);
  }
  return oneElement.get();
}

std::optional<std::string> HDF5File::Impl::readAttribute(const Hdf5Path& path, const std::string& name) const {
  const std::string where = path.toString();
  Hdf5Handle object = openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::getAttribute : Cannot open dataset " + where);
  const bool exists = hdf5FileHasAttribute(object.get(), name, "getAttribute", path);
  const std::optional<std::string> text =
      exists ? hdf5FileReadAttribute(object.get(), name, "getAttribute", path) : std::string();
  if (object.close() < 0) throw Hdf5Exception("HDF5File::getAttribute : Cannot close object " + where);
  return text;
}

std::string HDF5File::getAttribute(const Hdf5Path& path, const std::string& name) const {
  Hdf5FileCall call(impl_->mutex);
  return hdf5FileRequireOneString(impl_->readAttribute(path, name), name, "getAttribute", path);
}

std::string HDF5File::getTag(const Hdf5Path& path, const std::string& name) const {
  Hdf5FileCall call(impl_->mutex);
  std::string value = getAttribute(path, name);
  const auto link = hdf5FileTagLink(value);
  if (link && impl_->isDataSetAt(*link)) value = getString(*link);
  impl_->count();
  return value;
}

std::vector<std::string> HDF5File::getTags(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  Hdf5Handle object = impl_->openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::getTags : Cannot open dataset " + path.toString());
  std::vector<std::string> names = hdf5FileAttributeNames(object.get(), "getTags", path);
  if (object.close() < 0) throw Hdf5Exception("HDF5File::getTags : Cannot close dataset " + path.toString());
  return names;
}

std::map<std::string, std::string> HDF5File::getTagValues(const Hdf5Path& path) const {
  Hdf5FileCall call(impl_->mutex);
  const std::string where = path.toString();
  Hdf5Handle object = impl_->openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::getTagValues : Cannot open dataset " + where);
  auto values = readTagValues(object, "getTagValues", path);
  if (object.close() < 0) throw Hdf5Exception("HDF5File::getTagValues : Cannot close object " + where);
  return values;
}

std::map<std::string, std::string> HDF5File::readTagValues(const Hdf5Handle& object, const std::string& operation,
                                                           const Hdf5Path& where) const {
  std::map<std::string, std::string> values;
  for (auto& attribute : hdf5FileAttributes(object.get(), operation, where)) {
    const hid_t written = impl_->writtenTagType(attribute.dataSize);
    std::string value = hdf5FileRequireOneString(
        hdf5FileReadAttribute(object.get(), attribute.name, operation, where, attribute.dataSize, written),
        attribute.name, operation, where);
    values.emplace_hint(values.end(), std::move(attribute.name), std::move(value));
  }
  for (auto& entry : values) {
    const auto link = hdf5FileTagLink(entry.second);
    if (link && impl_->isDataSetAt(*link)) entry.second = getString(*link);
    impl_->count();
  }
  return values;
}

bool HDF5File::hasTag(const Hdf5Path& path, const std::string& name) const {
  Hdf5FileCall call(impl_->mutex);
  Hdf5Handle object = impl_->openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::hasTag : Cannot open dataset " + path.toString());
  const htri_t exists = H5Aexists(object.get(), name.c_str());
  if (object.close() < 0) throw Hdf5Exception("HDF5File::hasTag : Cannot close object " + path.toString());
  if (exists < 0) throw Hdf5Exception("HDF5File::hasTag : Cannot obtain attribute information " + path.toString());
  return exists > 0;
}

void HDF5File::setTag(const Hdf5Path& path, const std::string& name, const std::string& value) {
  Hdf5FileCall call(impl_->mutex);
  impl_->noteTagWrite(path);
  // Most writes give an object a short tag it does not have yet: one call, by name, without
  // opening the object first. Anything else (a tag replaced or removed, a long value, a missing
  // object) takes the road below.
  if (!value.empty() && !hdf5FileTagNeedsStringDataSet(value) && impl_->addNewTag(path, name, value)) {
    impl_->count();
    return;
  }
  const std::string where = path.toString();
  Hdf5Handle object = impl_->openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::setTag : Cannot open dataset " + where);
  const bool exists = hdf5FileHasAttribute(object.get(), name, "setTag", path);

  std::string stored = value;
  std::optional<Hdf5Path> link;
  if (hdf5FileTagNeedsStringDataSet(value)) {
    const Hdf5Id id = Hdf5Id::generate();
    link = Hdf5Path().append(id);
    setString(*link, value);
    stored = kTagLinkPrefix + id.toString();
  }
  try {
    if (exists) removeTag(path, name);
    if (!stored.empty()) {
      bool padFailed = false;
      const hid_t type = impl_->stringType(stored.size(), padFailed);
      if (type < 0) {
        throw Hdf5Exception((padFailed ? "HDF5File::setTag : Cannot set strpad "
                                       : "HDF5File::setTag : Cannot set string size ") +
                            where);
      }
      const hid_t space = impl_->oneElementSpace();
      if (space < 0) throw Hdf5Exception("HDF5File::setTag : Cannot create attribute " + where);
      Hdf5Handle attribute(H5Acreate2(object.get(), name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
      if (!attribute.valid()) throw Hdf5Exception("HDF5File::setTag : Cannot create attribute " + where);
      if (H5Awrite(attribute.get(), type, stored.data()) < 0) {
        attribute.close();
        H5Adelete(object.get(), name.c_str());
        throw Hdf5Exception("HDF5File::setTag : Cannot write attribute " + where);
      }
    }
  } catch (...) {
    if (link) {
      // The value never reached the tag: its dataset would only waste space.
      impl_->forgetKeptGroups();
      H5Ldelete(impl_->id(), link->toString().c_str(), H5P_DEFAULT);
    }
    throw;
  }
  if (object.close() < 0) throw Hdf5Exception("HDF5File::setTag : Cannot close dataset " + where);
  impl_->count();
}

void HDF5File::removeTag(const Hdf5Path& path, const std::string& name) {
  Hdf5FileCall call(impl_->mutex);
  impl_->noteTagWrite(path);
  // An attribute that is not one string links to nothing; it goes all the same.
  const auto link = hdf5FileTagLink(impl_->readAttribute(path, name).value_or(""));
  if (link && impl_->isDataSetAt(*link)) remove(*link);
  Hdf5Handle object = impl_->openObject(path);
  if (!object.valid()) throw Hdf5Exception("HDF5File::removeTag : Cannot open dataset " + path.toString());
  const herr_t removed = H5Adelete(object.get(), name.c_str());
  if (object.close() < 0) throw Hdf5Exception("HDF5File::removeTag : Cannot close object " + path.toString());
  if (removed < 0) throw Hdf5Exception("HDF5File::removeTag : Cannot remove attribute " + path.toString());
  impl_->count();
}

void HDF5File::Impl::noteTagWrite(const Hdf5Path& path) {
  if (tagWriteLogs.empty()) return;
  const std::string id = path.getLastId().toString();
  hdf5FileStringsNote(tagWriteLogs, [&id](TagWrites& log) { log.insert(id); });
}

std::shared_ptr<HDF5File::TagWrites> HDF5File::noteTagWrites() {
  Hdf5FileCall call(impl_->mutex);
  return hdf5FileStringsNewLog(impl_->tagWriteLogs);
}

void HDF5File::Impl::noteStructureWrite(const Hdf5Path& path) {
  hdf5FileStringsNote(structureWriteLogs, [&path](StructureWrites& log) { log.push_back(path); });
}

std::shared_ptr<HDF5File::StructureWrites> HDF5File::noteStructureWrites() {
  Hdf5FileCall call(impl_->mutex);
  return hdf5FileStringsNewLog(impl_->structureWriteLogs);
}

HDF5File::StructureWrites HDF5File::takeStructureWrites(const std::shared_ptr<StructureWrites>& log) {
  Hdf5FileCall call(impl_->mutex);
  if (!log) return {};
  return std::exchange(*log, {});
}

HDF5File::TagWrites HDF5File::takeTagWrites(const std::shared_ptr<TagWrites>& log) {
  Hdf5FileCall call(impl_->mutex);
  if (!log) return {};
  return std::exchange(*log, {});
}

}  // namespace tavri::ms::storage::hdf5
