#pragma once

#include <memory>
#include <string>

#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/SpatialStorageObject.h"
#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms {

/// A photograph or scan of the sample, kept as its encoded file, with its world-to-pixel transform.
class OpticalImage : public SpatialStorageObject {
public:
  OpticalImage(const std::shared_ptr<IStorage>& storage, const std::string& id);

  ImageRecord getImageData() const;
  TransformMatrix getWorld2Px() const;
};

using OpticalImagePtr = std::shared_ptr<OpticalImage>;

}  // namespace tavri::ms
