/*
 * Holds one component's values together with their range, and saves only how they are drawn. The
 * values are not part of the saved state, so the owner has to hand them in again.
 */
#include "src/Model/ComponentAnalysisImageModel.h"

#include <algorithm>

#include "tavri/ms/MetaInformation.h"

ComponentAnalysisImageModel::ComponentAnalysisImageModel(const std::string& name, TavriLabModel* model,
                                                         QObject* parent)
    : ModelsBase(name, model, parent), ColormapAndTransparencyModel(model) {}

ComponentAnalysisImageModel::~ComponentAnalysisImageModel() = default;

void ComponentAnalysisImageModel::setIntensities(const Vector& intensities) {
  intensities_ = intensities;
  // minmax_element returns the end iterator for an empty range, which must not be dereferenced; an
  // empty vector therefore gets the range 0 to 0.
  if (intensities_.empty()) {
    minimum_ = maximum_ = 0;
    return;
  }
  const auto [lowest, highest] = std::minmax_element(intensities_.begin(), intensities_.end());
  minimum_ = *lowest;
  maximum_ = *highest;
}

void ComponentAnalysisImageModel::clear() {
  intensities_.resize(0);
  minimum_ = maximum_ = 0;
}

void ComponentAnalysisImageModel::saveState(tavri::ms::MetaInformation& state) {
  state.enterGroup(getName());
  ColormapAndTransparencyModel::saveState(state);
  state.leaveGroup();
}

void ComponentAnalysisImageModel::restoreState(tavri::ms::MetaInformation& state) {
  state.enterGroup(getName());
  ColormapAndTransparencyModel::restoreState(state);
  state.leaveGroup();
}
