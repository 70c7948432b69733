#include "src/Model/OpticalImageModel.h"

#include <utility>

#include "Common/ImageLoader.h"
#include "src/Model/BookmarkValue.h"
#include "src/Model/TavriLabModel.h"
#include "src/notificationmanager/NotificationManager.h"
#include "tavri/TavriException.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/utils/Logger.h"


namespace {

const tavri::utils::Logger opticalImageModelLog("OpticalImageModel");

// The id and name as shown, to tell whether a change of image changed them.
std::pair<std::string, QString> opticalImageModelShown(const StorageObjectBasicInformation& information) {
  return {information.getId(), information.getName()};
}

}  // namespace

OpticalImageModel::OpticalImageModel(const std::string& name, TavriLabModel* model, QObject* parent)
    : ModelsBase(name, model, parent), transparency_("Transparency", model, nullptr) {}

OpticalImageModel::~OpticalImageModel() = default;

void OpticalImageModel::setOpticalImage(const std::shared_ptr<tavri::ms::OpticalImage>& opticalImage) {
  if (opticalImage && opticalImage_ && opticalImage->getId() == opticalImage_->getId()) return;
  const auto shownBefore = opticalImageModelShown(*this);
  opticalImage_ = opticalImage;
  image_ = QImage();
  worldToPixel_ = tavri::ms::TransformMatrix();
  pixelToWorld_ = tavri::ms::TransformMatrix();
  if (opticalImage_ && !placeImage()) opticalImage_.reset();
  StorageObjectBasicInformation::update(opticalImage_);
  const bool nameChangedNow = shownBefore != opticalImageModelShown(*this);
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
    const tavri::ms::TransformMatrix worldToPixel = tavri::ms::multiplyTransforms(
        tavri::ms::invertTransform(loader.getScaleTransform()), opticalImage_->getWorld2Px());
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
  if (opticalImage_ && (!opticalImage_->getStorage() || !opticalImage_->exists() || opticalImage_->isRemoved())) {
    clear();
    return false;
  }
  const auto shownBefore = opticalImageModelShown(*this);
  StorageObjectBasicInformation::update(opticalImage_);
  if (shownBefore != opticalImageModelShown(*this)) Q_EMIT nameChanged();
  return true;
}

void OpticalImageModel::saveState(tavri::ms::MetaInformation& state) {
  state.enterGroup(ModelsBase::getName());
  transparency_.saveState(state);
  if (opticalImage_) state.setValue("ID", opticalImage_->getId());
  state.leaveGroup();
}

void OpticalImageModel::restoreState(tavri::ms::MetaInformation& state) {
  state.enterGroup(ModelsBase::getName());
  setOpticalImage(std::dynamic_pointer_cast<tavri::ms::OpticalImage>(
      findBookmarkedObject(getModel(), state.getValue("ID"), tr("Error"), tr("Failed to load RegisteredImage %0"))));
  transparency_.restoreState(state);
  state.leaveGroup();
}
