#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::ms {

/// A saved view state: an information record and any number of screenshots.
class Bookmark : public StorageObject {
public:
  Bookmark(const std::shared_ptr<IStorage>& storage, const std::string& id);

  void setInfo(const MetaInformation& info);
  MetaInformation getInfo() const;
  /// Stores one more image; a record without bytes stores nothing.
  void addImage(const ImageRecord& image);
  std::vector<ImageRecord> getImages() const;
};

using BookmarkPtr = std::shared_ptr<Bookmark>;

}  // namespace tavri::ms
