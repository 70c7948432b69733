#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/StoredValues.h"

// Optical images, images, info and references kept under an object, bookmarks.

namespace tavri::ms::storage::hdf5 {

namespace {

void imagesWriteTransform(HDF5File& file, const Hdf5Path& path, const TransformMatrix& matrix) {
  file.writeMatrix(path, HDF5File::DoubleMatrix(matrix));
}

TransformMatrix imagesReadTransform(const HDF5File& file, const Hdf5Path& path) {
  HDF5File::DoubleMatrix matrix;
  file.readMatrix(path, matrix);
  return TransformMatrix(matrix);
}

// An image without a type could not be told from the object's other members, nor decoded.
void imagesRequireType(const ImageRecord& image, const std::string& owner) {
  if (image.type.empty()) throw InvalidParameterException("The image of " + owner + " has no image type");
}

}  // namespace

std::vector<std::shared_ptr<OpticalImage>> HDF5Storage::doGetOpticalImages() {
  return castObjects<OpticalImage>(getObjectsOfTypes(root_.append(kOpticalImages), {kOpticalImage}));
}

std::shared_ptr<OpticalImage> HDF5Storage::doAddOpticalImage(const std::string& name, const ImageRecord& image,
                                                             const TransformMatrix& transform,
                                                             const TransformMatrix& world2Px,
                                                             const std::vector<std::uint64_t>& spots) {
  imagesRequireType(image, "optical image " + name);
  const Hdf5Path path = createObjectGroup(root_.append(kOpticalImages), name, kOpticalImage, true);
  writeObjectMembers(path, [&] {
    imagesWriteTransform(*file_, path.append(kTransform), transform);
    imagesWriteTransform(*file_, path.append(kWorld2Px), world2Px);
    file_->writeChars(path.append(kImageData), image.bytes.data(), image.bytes.size());
    file_->setString(path.append(kImageTypeDataset), image.type);
    file_->writeVector(path.append(kSpotList), spots);
  });
  return std::dynamic_pointer_cast<OpticalImage>(doGetObject(path.getLastId().toString()));
}

ImageRecord HDF5Storage::doGetImage(const OpticalImage& image) {
  const Hdf5Path& path = getPath(image);
  ImageRecord record;
  file_->readChars(path.append(kImageData), record.bytes);
  record.type = file_->getString(path.append(kImageTypeDataset));
  return record;
}

TransformMatrix HDF5Storage::doGetWorld2Px(const OpticalImage& image) {
  return imagesReadTransform(*file_, getPath(image).append(kWorld2Px));
}

TransformMatrix HDF5Storage::doGetTransform(const OpticalImage& image) {
  return imagesReadTransform(*file_, getPath(image).append(kTransform));
}

void HDF5Storage::doSetTransform(const OpticalImage& image, const TransformMatrix& transform) {
  imagesWriteTransform(*file_, getPath(image).append(kTransform), transform);
}

void HDF5Storage::doAddReference(const StorageObject& object, const StorageObject& referenced) {
  file_->setString(getPath(object).append(Hdf5Id::generate()), referenced.getId());
}

std::vector<std::shared_ptr<StorageObject>> HDF5Storage::doGetReferences(const StorageObject& object) {
  const Hdf5Path& path = getPath(object);
  std::vector<std::shared_ptr<StorageObject>> references;
  for (const auto& member : file_->getChildDatasets(path)) {
    const Hdf5Path memberPath = path.append(member);
    if (!file_->getTag(memberPath, kImageTypeTag).empty()) continue;
    std::string id;
    try {
      id = file_->getString(memberPath);
    } catch (const Hdf5Exception&) {
      continue;  // a dataset of the object's own data, not a reference
    }
    if (objects_.contains(id) && file_->hasElement(objects_.get(id).path)) {
      references.push_back(objects_.get(id).object);
    }
  }
  return references;
}

void HDF5Storage::doAddImages(const StorageObject& object, const ImageRecord& image) {
  if (image.bytes.empty()) return;
  imagesRequireType(image, object.getId());
  const Hdf5Path path = getPath(object).append(Hdf5Id::generate());
  file_->writeChars(path, image.bytes.data(), image.bytes.size());
  file_->setTag(path, kImageTypeTag, image.type);
}

std::vector<ImageRecord> HDF5Storage::doGetImages(const StorageObject& object) {
  const Hdf5Path& path = getPath(object);
  std::vector<ImageRecord> images;
  for (const auto& member : file_->getChildElements(path)) {
    const Hdf5Path memberPath = path.append(member);
    ImageRecord image;
    image.type = file_->getTag(memberPath, kImageTypeTag);
    if (image.type.empty()) continue;
    file_->readChars(memberPath, image.bytes);
    images.push_back(std::move(image));
  }
  return images;
}

MetaInformation HDF5Storage::doGetInfo(const StorageObject& object) {
  return MetaInformation(file_->getTagValues(getPath(object).append(kInfo)));
}

void HDF5Storage::doSetInfo(const StorageObject& object, const MetaInformation& info) {
  writeMetaInformation(getPath(object).append(kInfo), info);
}

std::vector<std::shared_ptr<Bookmark>> HDF5Storage::doGetBookmarks() {
  return castObjects<Bookmark>(getObjectsOfTypes(root_.append(kBookmarks), {kBookmark}));
}

std::shared_ptr<Bookmark> HDF5Storage::doAddBookmark(const std::string& name, const MetaInformation& info,
                                                     const ImageRecord& image) {
  if (!image.bytes.empty()) imagesRequireType(image, "bookmark " + name);
  const Hdf5Path path = createObjectGroup(root_.append(kBookmarks), name, kBookmark, true);
  std::shared_ptr<Bookmark> bookmark;
  writeObjectMembers(path, [&] {
    file_->createGroup(path.append(kInfo));
    writeMetaInformation(path.append(kInfo), info);
    bookmark = std::dynamic_pointer_cast<Bookmark>(getObject(path.getLastId().toString()));
    // Through the public operation, which announces the change of the new bookmark.
    addImages(*bookmark, image);
  });
  return bookmark;
}

}  // namespace tavri::ms::storage::hdf5
