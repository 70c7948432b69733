/*
 * Keeps a chooser of labels objects and a tool tip in step with a LabelsModel and the project's
 * storage. A choice in the combo box goes to the labels model, whose labelsChanged signal comes
 * back to select the matching entry and refresh the tool tip. Storage signals of the application
 * refill or patch the list of entries. The dendrogram in the body gets the same application model
 * and works on it by itself.
 */
#include "src/ModelControl/LabelsControl.h"

#include <QPixmap>
#include <QVBoxLayout>

#include <memory>

#include "Storage/StorageObjectComboBox.h"
#include "src/Model/LabelsModel.h"
#include "src/ModelControl/Dendrogram.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"

LabelsControl::LabelsControl(QWidget* parent, LabelsModel* model) : ModelControlBase(parent) {
  setTitle("Labels:");
  setIcon(QPixmap(":/StorageObjects/Labels"));
  dendrogram_ = new Dendrogram();
  auto* layout = new QVBoxLayout();
  layout->addWidget(dendrogram_);
  getContentWidget()->setLayout(layout);
  // The dendrogram must exist by now, since setLabelsModel hands it the application model.
  setLabelsModel(model);
  setDefaultHeight(380);
}

LabelsControl::~LabelsControl() = default;

TavriLabModel* LabelsControl::application() const {
  // The application is reached through the labels model, so there is none while no labels model is
  // set.
  return labelsModel_ != nullptr ? labelsModel_->getModel() : nullptr;
}

void LabelsControl::setLabelsModel(LabelsModel* model) {
  // Drops the old labels model's connections to this control; those of the application are not
  // touched here.
  if (labelsModel_ != nullptr) disconnect(labelsModel_, nullptr, this, nullptr);
  labelsModel_ = model;
  if (labelsModel_ == nullptr) return;
  TavriLabModel* app = application();
  setModel(app);
  onModelLabelsChanged();
  onModelStorageChanged(app != nullptr ? app->getStorage().get() : nullptr);
  connect(labelsModel_, &LabelsModel::labelsChanged, this, &LabelsControl::onModelLabelsChanged);
  if (app != nullptr) {
    // Two labels models can share one application, and the disconnect above leaves its signals
    // connected. UniqueConnection keeps a second call from running these slots twice per signal.
    connect(app, &TavriLabModel::storageChanged, this, &LabelsControl::onModelStorageChanged, Qt::UniqueConnection);
    connect(app, &TavriLabModel::storageUpdated, this, &LabelsControl::onStorageUpdated, Qt::UniqueConnection);
  }
  connect(labelsModel_, &LabelsModel::expanded, this, &LabelsControl::updateToolTip);
  connect(labelsModel_, &LabelsModel::collapsed, this, &LabelsControl::updateToolTip);
  connect(labelsModel_, &LabelsModel::resetted, this, &LabelsControl::updateToolTip);
  connect(labelsModel_, &LabelsModel::merged, this, &LabelsControl::updateToolTip);
  connect(labelsModel_, &LabelsModel::undone, this, &LabelsControl::updateToolTip);
  dendrogram_->setModel(app);
}

void LabelsControl::onModelStorageChanged(const tavri::ms::IStorage* storage) {
  TavriLabModel* app = application();
  if (storage == nullptr || app == nullptr || !app->getStorage()) {
    getObjectComboBox()->setObjects({}, nullptr);
    return;
  }
  // The leading null entry lets the user choose no labels at all.
  tavri::ms::StorageObjectPtrList objects{nullptr};
  for (const auto& labels : app->getStorage()->getLabels()) objects.push_back(labels);
  getObjectComboBox()->setObjects(objects, nullptr);
  // The refill passes null as the current object, so the entry of the shown labels is selected
  // again by its id.
  onModelLabelsChanged();
}

void LabelsControl::onStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut) {
  TavriLabModel* app = application();
  if (app == nullptr) return;
  // These changes rebuild the whole list; the branches below touch just the one entry with the
  // given id.
  if (ut == TavriLabModel::GLOBAL || type == "AttributeRegion" || type == "AttributeValueRegion") {
    onModelStorageChanged(app->getStorage().get());
    return;
  }
  if (type != "Labels" && type != "InteractiveLabels") return;
  if (ut == TavriLabModel::ADDED && app->getStorage()) {
    if (auto object = app->getStorage()->getObject(id)) getObjectComboBox()->addObject(object);
  } else if (ut == TavriLabModel::REMOVED) {
    getObjectComboBox()->removeObject(id);
  } else if (ut == TavriLabModel::CHANGED) {
    getObjectComboBox()->updateObject(id);
  }
}

void LabelsControl::onModelLabelsChanged() {
  if (labelsModel_ == nullptr) return;
  const auto shown = labelsModel_->getLabels();
  // Without shown labels the empty id is passed.
  getObjectComboBox()->setCurrentObjectById(shown ? shown->getId() : std::string());
  updateToolTip();
}

void LabelsControl::onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) {
  // The null entry, or an object that is not Labels, casts to null and so clears the shown labels.
  if (labelsModel_ != nullptr) labelsModel_->setLabels(std::dynamic_pointer_cast<tavri::ms::Labels>(obj));
}

void LabelsControl::updateToolTip() {
  QString text;
  if (labelsModel_ != nullptr && labelsModel_->getLabels()) {
    text = QString("Type: %1\r\nClasses: %2")
               .arg(labelsModel_->isInteractive() ? "Interactive (expandable)" : "Static")
               .arg(labelsModel_->getClasses().size());
  }
  setToolTipText(text);
}
