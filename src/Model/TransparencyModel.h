#pragma once

#include <boost/numeric/interval.hpp>
#include <cstddef>
#include <set>

#include "src/Model/ModelsBase.h"

class vtkPiecewiseFunction;
template <class T>
class vtkSmartPointer;

/// Visibility, transparency in percent and the flat or linear opacity ramp of one image layer;
/// builds the opacity functions the views draw with.
class TransparencyModel : public ModelsBase {
  Q_OBJECT

public:
  using Interval = boost::numeric::interval<double>;

  TransparencyModel(const std::string& name, TavriLabModel* model, QObject* parent = nullptr);
  ~TransparencyModel() override;

  void saveState(tavri::ms::MetaInformation& state) override;
  void restoreState(tavri::ms::MetaInformation& state) override;

  bool isVisible() const { return visible_; }
  void setVisible(bool visible);
  float getTransparency() const { return transparency_; }
  void setTransparency(float transparency);
  bool isLinearTransparency() const { return linearTransparency_; }
  void setLinearTransparency(bool linear);

  /// Flat opacity over the interval, 0 outside. The caller owns the new function.
  vtkSmartPointer<vtkPiecewiseFunction> getOpacityFunction(const Interval& interval) const;
  /// With the ramp (or linear transparency on) the opacity rises from 0 below the interval to
  /// full at the clip interval's upper bound, if that lies inside.
  vtkSmartPointer<vtkPiecewiseFunction> getOpacityFunction(const Interval& interval, const Interval& clip,
                                                           bool ramp) const;
  /// The flat function with the given class indexes fully transparent.
  vtkSmartPointer<vtkPiecewiseFunction> getHiddenClassesOpacityFunction(const Interval& interval,
                                                                        const std::set<std::size_t>& hidden) const;

public Q_SLOTS:
  void clear() override;

Q_SIGNALS:
  void visibleChanged(bool visible);
  void transparencyChanged(float transparency);
  void linearTransparencyChanged(bool linear);

private:
  bool linearTransparency_ = false;
  bool visible_ = true;
  float transparency_ = 0;
};
