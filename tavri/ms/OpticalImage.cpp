/*
 * Sets the type name and reads the encoded image and the world-to-pixel transform from the storage
 * on each call, so nothing is cached here.
 */
#include "tavri/ms/OpticalImage.h"

#include "tavri/ms/IStorage.h"

namespace tavri::ms {

OpticalImage::OpticalImage(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : SpatialStorageObject(storage, id) {
  setType("OpticalImage");
}

ImageRecord OpticalImage::getImageData() const { return requireStorage()->getImage(*this); }

TransformMatrix OpticalImage::getWorld2Px() const {
  TransformMatrix matrix;
  matrix = requireStorage()->getWorld2Px(*this);
  return matrix;
}

}  // namespace tavri::ms
