/*
 * Keeps a combo box of the project's optical images and an OpticalImageModel in step, in both
 * directions. A choice in the box goes to the model through onCurrentObjectChanged, and a new
 * image in the model comes back through onModelOpticalImageChanged. The project is reached through
 * the optical image model's application model, whose signals refill the list or edit single
 * entries.
 */
#include "src/ModelControl/OpticalImageControl.h"

#include <memory>

#include "Storage/StorageObjectComboBox.h"
#include "src/ModelControl/toStorageObjects.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/OpticalImage.h"

OpticalImageControl::OpticalImageControl(QWidget* parent, OpticalImageModel* model) : ModelControlBase(parent) {
  setModel(model);
  setTitle("Optical Image:");
  setIcon(QPixmap(":/StorageObjects/OpticalImage"));
  setExpandable(false);
}

void OpticalImageControl::setModel(OpticalImageModel* model) {
  // Both the old model and its application are cut off, or a replaced model would go on driving
  // the box.
  if (opticalImageModel_) {
    opticalImageModel_->disconnect(this);
    if (opticalImageModel_->getModel()) opticalImageModel_->getModel()->disconnect(this);
  }
  opticalImageModel_ = model;
  if (!model) return;
  TavriLabModel* application = model->getModel();
  ModelControlBase::setModel(application);
  onModelOpticalImageChanged();
  if (application) onModelStorageChanged(application->getStorage().get());
  connect(model, &OpticalImageModel::opticalImageChanged, this, &OpticalImageControl::onModelOpticalImageChanged);
  if (!application) return;
  connect(application, &TavriLabModel::storageChanged, this, &OpticalImageControl::onModelStorageChanged);
  connect(application, &TavriLabModel::storageUpdated, this, &OpticalImageControl::onStorageUpdated);
}

void OpticalImageControl::onModelStorageChanged(const tavri::ms::IStorage* storage) {
  TavriLabModel* application = opticalImageModel_ ? opticalImageModel_->getModel() : nullptr;
  if (!storage || !application || !application->getStorage()) {
    getObjectComboBox()->setObjects({}, nullptr);
    return;
  }
  // The list starts with a null entry, ahead of the project's images.
  tavri::ms::StorageObjectPtrList objects{nullptr};
  for (const auto& object : toStorageObjects(application->getStorage()->getOpticalImages())) objects.push_back(object);
  getObjectComboBox()->setObjects(objects, nullptr);
  // setObjects was given no current object, so the model's image has to be selected again.
  onModelOpticalImageChanged();
}

void OpticalImageControl::onModelOpticalImageChanged() {
  if (!opticalImageModel_) return;
  const auto& shown = opticalImageModel_->getOpticalImage();
  getObjectComboBox()->setCurrentObjectById(shown ? shown->getId() : std::string());
  const QImage& image = opticalImageModel_->getImage();
  setToolTipText(shown ? tr("Resolution: ") + QString::number(image.width()) + " x " + QString::number(image.height())
                       : QString());
}

void OpticalImageControl::onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) {
  // A null object, or one that is no optical image, casts to null and clears the model's image.
  if (opticalImageModel_) opticalImageModel_->setOpticalImage(std::dynamic_pointer_cast<tavri::ms::OpticalImage>(obj));
}

void OpticalImageControl::onStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut) {
  TavriLabModel* application = opticalImageModel_ ? opticalImageModel_->getModel() : nullptr;
  if (!application) return;
  // A global update is handled before the type is looked at, because it refills the whole list
  // whatever type it names.
  if (ut == TavriLabModel::GLOBAL) {
    onModelStorageChanged(application->getStorage().get());
    return;
  }
  if (type != "OpticalImage") return;
  if (ut == TavriLabModel::ADDED && application->getStorage()) {
    getObjectComboBox()->addObject(application->getStorage()->getObject(id));
  } else if (ut == TavriLabModel::REMOVED) {
    getObjectComboBox()->removeObject(id);
  } else if (ut == TavriLabModel::CHANGED) {
    getObjectComboBox()->updateAllObjects();
  }
}
