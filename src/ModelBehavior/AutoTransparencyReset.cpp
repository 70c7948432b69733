/*
 * Connects to the models whose content feeds a display layer and, when one reports a change,
 * restores that layer's visibility settings. The constructor makes the fixed connections and then
 * hooks up the spectra and m/z images one by one, both those present now and those the lists
 * announce later through added. Slots shared by several spectra or images find the changed one
 * through sender(), so they must be run by a signal and not called directly.
 */
#include "src/ModelBehavior/AutoTransparencyReset.h"

#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TransparencyModel.h"

AutoTransparencyReset::AutoTransparencyReset(TavriLabModel* model, QObject* parent)
    : QObject(parent), model_(model) {
  connect(&model_->getSpectraGroupModel(), &SpectraGroupModel::spectraGroupChanged, this,
          &AutoTransparencyReset::onSpectraGroupChanged);
  // The slot name is overloaded: qOverload<> picks the version without arguments, for the m/z
  // range model, while onMzImageModelAdded picks the one taking a range.
  connect(&model_->getMzRangeModel(), &MzRangeModel::mzRangeChanged, this,
          qOverload<>(&AutoTransparencyReset::onMzRangeChanged));
  connect(&model_->getLabelsModel(), &LabelsModel::labelsChanged, this, &AutoTransparencyReset::onLabelsChanged);
  connect(&model_->getComponentAnalysisModel(), &ComponentAnalysisModel::componentAnalysisChanged, this,
          &AutoTransparencyReset::onComponentAnalysisChanged);
  connect(&model_->getOpticalImageModel(), &OpticalImageModel::opticalImageChanged, this,
          &AutoTransparencyReset::onOpticalImageChanged);

  // The added signal reports later entries, so spectra already in the list are connected by hand
  // first; otherwise their changes would go unnoticed. The m/z images below follow the same
  // pattern.
  auto& spectra = model_->getSpectra();
  for (std::size_t i = 0; i < spectra.size(); ++i) onSpectrumModelAdded(static_cast<int>(i));
  connect(&spectra, &ModelListBase::added, this, &AutoTransparencyReset::onSpectrumModelAdded);
  auto& images = model_->getSpectraGroupModel().getMzImageModels();
  for (std::size_t i = 0; i < images.size(); ++i) onMzImageModelAdded(static_cast<int>(i));
  connect(&images, &ModelListBase::added, this, &AutoTransparencyReset::onMzImageModelAdded);
}

AutoTransparencyReset::~AutoTransparencyReset() = default;

// Transparency is in percent, so 0 is fully opaque. The linear transparency setting is left as it
// is.
void AutoTransparencyReset::reset(TransparencyModel& transparency) {
  transparency.setVisible(true);
  transparency.setTransparency(0);
}

void AutoTransparencyReset::onSpectraGroupChanged() {
  auto& images = model_->getSpectraGroupModel().getMzImageModels();
  for (std::size_t i = 0; i < images.size(); ++i) reset(*images.at(static_cast<int>(i))->getTransparencyModel());
}

void AutoTransparencyReset::onMzRangeChanged() {
  model_->getMzRangeModel().setVisible(true);
}

void AutoTransparencyReset::onLabelsChanged() {
  auto& labels = model_->getLabelsModel();
  reset(*labels.getTransparencyModel());
  // Resetting the transparency alone would leave previously hidden classes invisible.
  labels.clearHidden();
  labels.clearHighlighted();
}

// The component images keep their own transparency.
void AutoTransparencyReset::onComponentAnalysisChanged() {}

void AutoTransparencyReset::onOpticalImageChanged() {
  reset(model_->getOpticalImageModel().getTransparencyModel());
}

// The index is used just once, to fetch the model; the connection belongs to the model object and
// stays right when list positions shift later.
void AutoTransparencyReset::onSpectrumModelAdded(int idx) {
  connect(model_->getSpectra().at(idx), &SpectrumModel::dataChanged, this,
          &AutoTransparencyReset::onSpectrumModelDataChanged);
}

void AutoTransparencyReset::onSpectrumModelDataChanged() {
  if (auto* spectrum = qobject_cast<SpectrumModel*>(sender())) spectrum->setVisible(true);
}

void AutoTransparencyReset::onMzImageModelAdded(int idx) {
  connect(model_->getSpectraGroupModel().getMzImageModels().at(idx), &MzImageModel::mzRangeChanged, this,
          qOverload<MzImageModel::Range>(&AutoTransparencyReset::onMzRangeChanged));
}

// The range itself is not needed. The sender tells which image changed, so the other images keep
// their transparency.
void AutoTransparencyReset::onMzRangeChanged(MzImageModel::Range) {
  if (auto* image = qobject_cast<MzImageModel*>(sender())) reset(*image->getTransparencyModel());
}
