/*
 * Keeps the last colour handed out in color_ and derives the next one from it whenever the spectra
 * list reports a new entry.
 */
#include "src/ModelBehavior/SpotColorInitialization.h"

#include <cmath>

#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"

SpotColorInitialization::SpotColorInitialization(TavriLabModel* model, QObject* parent)
    : QObject(parent), model_(model) {
  // The model is held as a plain pointer, so it has to be cleared when the model dies.
  connect(model_, &QObject::destroyed, this, &SpotColorInitialization::onTavriLabModelDestroyed);
  connect(&model_->getSpectra(), &ModelListBase::added, this, &SpotColorInitialization::onSpectrumModelAdded);
}

SpotColorInitialization::~SpotColorInitialization() = default;

void SpotColorInitialization::onSpectrumModelAdded(int idx) {
  if (!model_) return;
  qreal hue = 0;
  qreal saturation = 0;
  qreal value = 0;
  qreal alpha = 0;
  color_.getHsvF(&hue, &saturation, &value, &alpha);
  // The sum is rounded to single precision before its fraction is taken.
  const float sum = static_cast<float>(hue + 0.618033988749895);
  // Keeps the hue within 0 to 1: starting from 1, the sum 1.618 gives 0.618, and the next sum
  // 1.236 gives 0.236. Saturation, value and alpha carry over unchanged.
  const float nextHue = sum - std::floor(sum);
  color_ = QColor::fromHsvF(nextHue, saturation, value, alpha);
  model_->getSpectra().at(idx)->setColor(color_);
}

void SpotColorInitialization::onTavriLabModelDestroyed() {
  model_ = nullptr;
}
