#pragma once

#include <memory>

#include "src/Model/ColorMapModel.h"
#include "src/Model/TransparencyModel.h"

namespace tavri::ms {
class MetaInformation;
}

/// The colour map and transparency of a model drawn as a colour-mapped image; such models
/// derive from it as their second base.
class ColormapAndTransparencyModel {
public:
  explicit ColormapAndTransparencyModel(TavriLabModel* model);
  virtual ~ColormapAndTransparencyModel();

  /// The groups "Transparency" and then "ColorMap" below the current group.
  virtual void saveState(tavri::ms::MetaInformation& state);
  virtual void restoreState(tavri::ms::MetaInformation& state);

  TransparencyModel* getTransparencyModel() const { return transparency_.get(); }
  ColorMapModel* getColorMapModel() const { return colorMap_.get(); }

private:
  std::unique_ptr<TransparencyModel> transparency_;
  std::unique_ptr<ColorMapModel> colorMap_;
};
