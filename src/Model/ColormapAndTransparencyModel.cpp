/*
 * Creates and owns the two display settings of a colour-mapped model and passes saving and
 * restoring on to both, transparency first, within whatever group the caller has entered.
 */
#include "src/Model/ColormapAndTransparencyModel.h"

ColormapAndTransparencyModel::ColormapAndTransparencyModel(TavriLabModel* model)
    : transparency_(std::make_unique<TransparencyModel>("Transparency", model)),
      colorMap_(std::make_unique<ColorMapModel>("ColorMap", model)) {}

ColormapAndTransparencyModel::~ColormapAndTransparencyModel() = default;

void ColormapAndTransparencyModel::saveState(tavri::ms::MetaInformation& state) {
  transparency_->saveState(state);
  colorMap_->saveState(state);
}

void ColormapAndTransparencyModel::restoreState(tavri::ms::MetaInformation& state) {
  transparency_->restoreState(state);
  colorMap_->restoreState(state);
}
