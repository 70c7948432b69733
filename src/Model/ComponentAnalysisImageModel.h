#pragma once

#include <boost/numeric/ublas/vector.hpp>

#include <string>

#include "src/Model/ColormapAndTransparencyModel.h"
#include "src/Model/ModelsBase.h"

/// The image of one component of a component analysis: its coefficient in every spot of the
/// analysis, drawn with a colour map and a transparency.
class ComponentAnalysisImageModel : public ModelsBase, public ColormapAndTransparencyModel {
  Q_OBJECT

public:
  using Vector = boost::numeric::ublas::vector<double>;

  ComponentAnalysisImageModel(const std::string& name, TavriLabModel* model, QObject* parent = nullptr);
  ~ComponentAnalysisImageModel() override;

  /// The groups "Transparency" and "ColorMap" in the model's own group.
  void saveState(tavri::ms::MetaInformation& state) override;
  void restoreState(tavri::ms::MetaInformation& state) override;

  /// Keeps a copy and its smallest and largest value; no signal.
  void setIntensities(const Vector& intensities);
  const Vector& getIntensities() const { return intensities_; }
  double getMinimum() const { return minimum_; }
  double getMaximum() const { return maximum_; }

public Q_SLOTS:
  void clear() override;

private:
  Vector intensities_;
  double minimum_ = 0;
  double maximum_ = 0;
};
