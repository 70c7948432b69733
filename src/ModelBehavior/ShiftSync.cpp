/*
 * Reads the keyboard state at the moment the active spot changes and, if it asks for it, loads
 * that spot into a model of the spectra list.
 */
#include "src/ModelBehavior/ShiftSync.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "Common/isCapsLockOn.h"
#include "Common/prompts/Prompts.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"

ShiftSync::ShiftSync(TavriLabModel* model, QObject* parent) : QObject(parent), model_(model) {
  connect(model_, &TavriLabModel::activeSpotChanged, this, &ShiftSync::onActiveSpotChanged);
}

ShiftSync::~ShiftSync() = default;

void ShiftSync::onActiveSpotChanged(tavri::ms::Spot s) {
  // Losing the active spot leaves the shown spectra as they are.
  if (s == tavri::ms::NO_SPOT) return;
  const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
  if (!modifiers.testFlag(Qt::ShiftModifier) && !isCapsLockOn()) return;
  if (model_->getSpectraGroupModel().isNull()) {
    prompts().warning(nullptr, tr("Cannot display Spectrum"), tr("Could not find spectra. This should not happen!"),
                         QMessageBox::Ok);
    return;
  }
  auto& spectra = model_->getSpectra();
  // Alt matters only after the Shift or Caps Lock check above, so Alt alone adds nothing. The
  // target is tested because the list may have no current spectrum.
  SpectrumModel* target = modifiers.testFlag(Qt::AltModifier) ? spectra.add() : spectra.getCurrentModel();
  if (target) target->setSpectrum(s);
}
