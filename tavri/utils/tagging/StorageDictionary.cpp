/*
 * Moves the whole dictionary as one text between memory and the project's meta information, and
 * turns the tag sets of objects into comma-separated ids and back. Changes to the dictionary reach
 * the storage only through save or saveUnflushed; tag sets are written straight to the object or
 * record given.
 */
#include "tavri/utils/tagging/StorageDictionary.h"

#include <boost/lexical_cast.hpp>

#include <string>
#include <utility>

namespace {

const char kStorageDictionaryValue[] = "TagDictionary";
const char kStorageDictionaryTags[] = "Tags";

std::string storageDictionaryTagText(const std::set<std::int32_t>& tags) {
  std::string text;
  for (const auto tag : tags) {
    // A set is ordered and free of duplicates, so equal sets give equal text: 7 and 3 become
    // "3,7".
    if (!text.empty()) text += ',';
    text += std::to_string(tag);
  }
  return text;
}

}  // namespace

StorageDictionary::StorageDictionary(std::shared_ptr<tavri::ms::IStorage> storage) : storage_(std::move(storage)) {
  load();
}

void StorageDictionary::load() {
  if (!storage_) return;
  const auto metaInformation = storage_->getGlobalMetaInformation();
  if (!metaInformation.hasValue(kStorageDictionaryValue)) return;
  fromArchiveText(metaInformation.getValue(kStorageDictionaryValue));
}

void StorageDictionary::save() {
  // True implies that there is a storage, so the pointer needs no test here.
  if (saveUnflushed()) storage_->flush();
}

bool StorageDictionary::saveUnflushed() {
  if (!storage_) return false;
  const std::string text = toArchiveText();
  // The whole record is read, one value changed and the record written back, which keeps the
  // project's other values.
  auto metaInformation = storage_->getGlobalMetaInformation();
  if (metaInformation.getValue(kStorageDictionaryValue) == text) return false;
  metaInformation.setValue(kStorageDictionaryValue, text);
  storage_->setGlobalMetaInformation(metaInformation);
  return true;
}

std::set<std::int32_t> StorageDictionary::getTags(const tavri::ms::StorageObject& object) const {
  std::set<std::int32_t> tags;
  const std::string text = object.getMetaValue(kStorageDictionaryTags);
  if (text.empty()) return tags;
  // Every piece counts, an empty one after a trailing "," too, and must be a plain integer.
  std::string::size_type begin = 0;
  for (;;) {
    const auto end = text.find(',', begin);
    // For "3,7" the first round reads "3" and the second "7", where end is npos and the piece runs
    // to the end of the text. For "3," the second piece is empty and the cast throws.
    tags.insert(boost::lexical_cast<std::int32_t>(text.substr(begin, end - begin)));
    if (end == std::string::npos) return tags;
    begin = end + 1;
  }
}

void StorageDictionary::setTags(tavri::ms::StorageObject& object, std::set<std::int32_t> tags) const {
  if (tags.empty()) {
    if (object.hasMetaValue(kStorageDictionaryTags)) object.removeMetaValue(kStorageDictionaryTags);
    return;
  }
  object.setMetaValue(kStorageDictionaryTags, storageDictionaryTagText(tags));
}

// Changes only the record passed in; storing it is left to the caller.
void StorageDictionary::setTagsInMetaInformation(tavri::ms::MetaInformation& metaInformation,
                                                 std::set<std::int32_t> tags) const {
  if (tags.empty()) {
    metaInformation.removeValue(kStorageDictionaryTags);
    return;
  }
  metaInformation.setValue(kStorageDictionaryTags, storageDictionaryTagText(tags));
}
