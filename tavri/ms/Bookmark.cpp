#include "tavri/ms/Bookmark.h"

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

Bookmark::Bookmark(const std::shared_ptr<IStorage>& storage, const std::string& id) : StorageObject(storage, id) {
  setType("Bookmark");
}

void Bookmark::setInfo(const MetaInformation& info) { requireStorage()->setInfo(*this, info); }

MetaInformation Bookmark::getInfo() const { return requireStorage()->getInfo(*this); }

void Bookmark::addImage(const ImageRecord& image) { requireStorage()->addImages(*this, image); }

std::vector<ImageRecord> Bookmark::getImages() const { return requireStorage()->getImages(*this); }

}  // namespace tavri::ms
