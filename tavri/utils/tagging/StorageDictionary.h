#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/utils/tagging/Dictionary.h"

/// The tag dictionary of one project: loaded from and saved to the project-level meta value
/// "TagDictionary"; the tags of each object are its meta value "Tags" (ids ascending, joined
/// by ","). Keeps its storage alive; without a storage loading and saving do nothing.
class StorageDictionary : public tavri::utils::tagging::Dictionary {
public:
  /// An empty dictionary, then load.
  explicit StorageDictionary(std::shared_ptr<tavri::ms::IStorage> storage);

  /// Replaces the dictionary by the stored one, when the project has one; the archive library's
  /// error for a stored text that is not a dictionary.
  void load();
  /// Stores the dictionary and flushes the project, only when its text differs from the stored one.
  void save();
  /// As save, but the text becomes durable with the project's next flush: for a dictionary that
  /// is made again when a crash loses it. True when it wrote.
  bool saveUnflushed();

  /// The dictionary's tags.
  using Dictionary::getTags;
  /// The object's tag ids; the conversion's error for a piece that is not a plain decimal integer.
  std::set<std::int32_t> getTags(const tavri::ms::StorageObject& object) const;
  /// Writes "Tags" through the object; an empty set removes the key when the object has it.
  void setTags(tavri::ms::StorageObject& object, std::set<std::int32_t> tags) const;
  /// The same on a record that belongs to no object yet.
  void setTagsInMetaInformation(tavri::ms::MetaInformation& metaInformation, std::set<std::int32_t> tags) const;

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
};
