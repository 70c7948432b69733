/*
 * Fills the combo box with the normalizations of a SpectraGroupModel and passes the user's choice
 * back to it. A change of spectra group rebuilds the list, the selection and the tool tip, while a
 * change of normalization moves just the selection. Storage updates reach the list through the
 * application model: single normalizations are added, removed or refreshed, and a global change
 * rebuilds everything.
 */
#include "src/ModelControl/NormalizationControl.h"

#include <QStringList>
#include <memory>
#include <vector>

#include "Storage/StorageObjectComboBox.h"
#include "src/ModelControl/toStorageObjects.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"

NormalizationControl::NormalizationControl(QWidget* parent, SpectraGroupModel* model) : ModelControlBase(parent) {
  getObjectComboBox()->setNullptrName("No Normalization");
  setModel(model);
  setTitle("Normalization:");
  setIcon(QPixmap(":/StorageObjects/Spot"));
  setExpandable(false);
}

NormalizationControl::~NormalizationControl() = default;

// disconnect(this) drops every connection from the old sender to this object, whichever slot it
// led to, so a replaced model can no longer move the selection. With a null model the method stops
// after that.
void NormalizationControl::setModel(SpectraGroupModel* model) {
  if (spectraGroupModel_) {
    spectraGroupModel_->disconnect(this);
    if (spectraGroupModel_->getModel()) spectraGroupModel_->getModel()->disconnect(this);
  }
  spectraGroupModel_ = model;
  if (!model) return;
  ModelControlBase::setModel(model->getModel());
  onModelSpectraGroupChanged();
  onModelNormalizationChanged();
  connect(model, &SpectraGroupModel::spectraGroupChanged, this, &NormalizationControl::onModelSpectraGroupChanged);
  connect(model, &SpectraGroupModel::normalizationChanged, this, &NormalizationControl::onModelNormalizationChanged);
  if (model->getModel()) {
    connect(model->getModel(), &TavriLabModel::storageUpdated, this, &NormalizationControl::onStorageUpdated);
  }
}

// The null entry at the end is the "No Normalization" choice. setObjects is called with no
// selection, so the model's normalization is selected again right after it.
void NormalizationControl::onModelSpectraGroupChanged() {
  if (!spectraGroupModel_) return;
  tavri::ms::StorageObjectPtrList objects = toStorageObjects(spectraGroupModel_->getNormalizations());
  objects.push_back(nullptr);
  getObjectComboBox()->setObjects(objects, nullptr);
  onModelNormalizationChanged();

  const auto spectraGroup = spectraGroupModel_->getSpectraGroup();
  if (!spectraGroup) {
    setToolTipText(QString());
    return;
  }
  std::vector<double> masses;
  // Without a global mass axis the vector stays empty: the tool tip then shows 0 data points and
  // blank mass limits, and front() and back() are not called.
  if (const auto axis = spectraGroup->getGlobalMassAxis()) axis->getPositions(masses);
  // Six significant digits: 1234.5678 becomes "1234.57 Da".
  const auto mass = [](double value) { return QString::number(value, 'g', 6) + " Da"; };
  QStringList lines;
  lines << tr("Spectra: ") + QString::number(static_cast<qulonglong>(spectraGroupModel_->getSpotList().size()));
  lines << tr("Data Points: ") + QString::number(static_cast<qulonglong>(masses.size()));
  lines << tr("Minimal Mass: ") + (masses.empty() ? QString() : mass(masses.front()));
  lines << tr("Maximal Mass: ") + (masses.empty() ? QString() : mass(masses.back()));
  lines << tr("Average bin width: ") + mass(spectraGroupModel_->getAverageBinSize());
  setToolTipText(lines.join("\r\n"));
}

void NormalizationControl::onModelNormalizationChanged() {
  if (spectraGroupModel_) getObjectComboBox()->setCurrentObject(spectraGroupModel_->getNormalization());
}

// The null entry casts to null, which clears the normalization in the model.
void NormalizationControl::onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) {
  if (spectraGroupModel_) spectraGroupModel_->setNormalization(std::dynamic_pointer_cast<tavri::ms::Normalization>(obj));
}

void NormalizationControl::onStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut) {
  if (!spectraGroupModel_) return;
  if (ut == TavriLabModel::GLOBAL) {
    onModelSpectraGroupChanged();
    return;
  }
  if (type != "Normalization") return;
  TavriLabModel* application = spectraGroupModel_->getModel();
  if (ut == TavriLabModel::ADDED && application && application->getStorage()) {
    getObjectComboBox()->addObject(application->getStorage()->getObject(id));
  } else if (ut == TavriLabModel::REMOVED) {
    getObjectComboBox()->removeObject(id);
  } else if (ut == TavriLabModel::CHANGED) {
    getObjectComboBox()->updateObject(id);
  }
}
