/*
 * Keeps one optical image decoded and placed in world coordinates. Clearing and restoring go
 * through `setOpticalImage`, which empties the raster and both transforms before `placeImage`
 * fills them again. The image pointer, raster and transforms therefore change together, and
 * `opticalImageChanged` goes out only once they agree.
 */
#include "src/Model/OpticalImageModel.h"

#include "Common/ImageLoader.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "src/Model/BookmarkObject.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/TavriException.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/utils/Logger.h"


namespace {

const tavri::utils::Logger opticalImageModelLog("OpticalImageModel");

}  // namespace

OpticalImageModel::OpticalImageModel(const std::string& name, TavriLabModel* model, QObject* parent)
    : ModelsBase(name, model, parent), transparency_("Transparency", model, nullptr) {}

OpticalImageModel::~OpticalImageModel() = default;

void OpticalImageModel::setOpticalImage(const std::shared_ptr<tavri::ms::OpticalImage>& opticalImage) {
  // Compared by ID, so another object for the same image causes no decoding and no signals. Null
  // over null is not caught here: it still emits `opticalImageChanged`.
  if (opticalImage && opticalImage_ && opticalImage->getId() == opticalImage_->getId()) return;
  opticalImage_ = opticalImage;
  image_ = QImage();
  worldToPixel_ = tavri::ms::TransformMatrix();
  pixelToWorld_ = tavri::ms::TransformMatrix();
  // After a failed placement the raster and transforms are still the defaults set above, so
  // dropping the pointer leaves the same state as `clear`.
  if (opticalImage_ && !placeImage()) opticalImage_.reset();
  const bool nameChangedNow = updateShown(opticalImage_);
  opticalImageModelLog.info() << "emit opticalImageChanged";
  Q_EMIT opticalImageChanged();
  opticalImageModelLog.info() << "done emit opticalImageChanged";
  if (nameChangedNow) Q_EMIT nameChanged();
}

// Maps world coordinates onto the decoded pixels: the loader's scale (decoded to stored pixels)
// undone after the stored transform. False, with a warning, when the stored transform cannot be
// inverted: such an image cannot be placed, and a project holding one must still open.
bool OpticalImageModel::placeImage() {
  ImageLoader loader(opticalImage_->getImageData(), nullptr);
  try {
    // Example: an image decoded at half size has a scale of 2, inverted to 0.5; a world point at
    // stored pixel 400 lands on decoded pixel 200.
    const tavri::ms::TransformMatrix worldToPixel = tavri::ms::multiplyTransforms(
        tavri::ms::invertTransform(loader.getScaleTransform()), opticalImage_->getWorld2Px());
    // Inverted before either member is assigned: if this throws, both keep their defaults.
    pixelToWorld_ = tavri::ms::invertTransform(worldToPixel);
    worldToPixel_ = worldToPixel;
  } catch (const tavri::TavriException&) {
    NotificationManager::instance().postWarning(
        tr("The optical image %0 is not shown: its world-to-pixel transform cannot be inverted.")
            .replace("%0", QString::fromStdString(opticalImage_->getName().toString())),
        5);
    return false;
  }
  image_ = loader.readImage();
  return true;
}

void OpticalImageModel::clear() { setOpticalImage(nullptr); }

bool OpticalImageModel::update() {
  // With no image shown there is nothing to look up, and the update counts as successful.
  if (opticalImage_ && !isPresent(*opticalImage_)) {
    clear();
    return false;
  }
  if (updateShown(opticalImage_)) Q_EMIT nameChanged();
  return true;
}

void OpticalImageModel::saveState(tavri::ms::MetaInformation& state) {
  state.enterGroup(ModelsBase::getName());
  transparency_.saveState(state);
  // Without an image no ID is written, while the transparency is saved either way.
  if (opticalImage_) state.setValue("ID", opticalImage_->getId());
  state.leaveGroup();
}

void OpticalImageModel::restoreState(tavri::ms::MetaInformation& state) {
  state.enterGroup(ModelsBase::getName());
  // Read inside the group that `saveState` wrote. If the bookmark names the image already shown,
  // it is not decoded again.
  setOpticalImage(restoreBookmarkObject<tavri::ms::OpticalImage>(getModel(), state, tr("Error"),
                                                                  tr("Failed to load RegisteredImage %0")));
  transparency_.restoreState(state);
  state.leaveGroup();
}
