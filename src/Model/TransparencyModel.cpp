/*
 * Keeps a visibility flag, a transparency in percent and a linear switch, and turns the last two
 * into VTK opacity functions over a value interval. The setters skip unchanged values and store a
 * new one before emitting. Restoring goes through those setters, so listeners hear only of
 * differences from the current state.
 */
#include "src/Model/TransparencyModel.h"

#include <QString>
#include <vtkPiecewiseFunction.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <limits>

#include "tavri/ms/MetaInformation.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger transparencyModelLog("TransparencyModel");

// The nearest double beside a bound, kept finite.
double transparencyModelBelow(double value) {
  const double lowest = std::numeric_limits<double>::lowest();
  // Stepping down from the lowest finite double would give minus infinity, so it is returned as it
  // is; minus infinity itself becomes that lowest value.
  if (value == lowest) return value;
  if (std::isinf(value) && value < 0) return lowest;
  return std::nextafter(value, -std::numeric_limits<double>::infinity());
}

double transparencyModelAbove(double value) {
  const double highest = std::numeric_limits<double>::max();
  if (value == highest) return value;
  if (std::isinf(value) && value > 0) return highest;
  return std::nextafter(value, std::numeric_limits<double>::infinity());
}

// saveState writes these words and restoreState compares with "true", so both must change together
// or stored states read back wrongly.
const char* transparencyModelText(bool value) { return value ? "true" : "false"; }

}  // namespace

TransparencyModel::TransparencyModel(const std::string& name, TavriLabModel* model, QObject* parent)
    : ModelsBase(name, model, parent) {}

TransparencyModel::~TransparencyModel() = default;

void TransparencyModel::clear() {}

void TransparencyModel::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  transparencyModelLog.info() << "emit visibleChanged( " << transparencyModelText(visible) << " )";
  Q_EMIT visibleChanged(visible);
  transparencyModelLog.info() << "done emit visibleChanged";
}

void TransparencyModel::setTransparency(float transparency) {
  // NaN never equals itself: it always counts as a change.
  if (!(transparency != transparency_)) return;
  transparency_ = transparency;
  transparencyModelLog.info() << "emit transparencyChanged( " << transparency << " )";
  Q_EMIT transparencyChanged(transparency);
  transparencyModelLog.info() << "done emit transparencyChanged";
}

void TransparencyModel::setLinearTransparency(bool linear) {
  if (linear == linearTransparency_) return;
  linearTransparency_ = linear;
  transparencyModelLog.info() << "emit linearTransparencyChanged( " << transparencyModelText(linear) << " )";
  Q_EMIT linearTransparencyChanged(linear);
  transparencyModelLog.info() << "done emit linearTransparencyChanged";
}

vtkSmartPointer<vtkPiecewiseFunction> TransparencyModel::getOpacityFunction(const Interval& interval) const {
  return getOpacityFunction(interval, interval, false);
}

vtkSmartPointer<vtkPiecewiseFunction> TransparencyModel::getOpacityFunction(const Interval& interval,
                                                                            const Interval& clip,
                                                                            bool ramp) const {
  const double alpha = 1.0 - transparency_ / 100.0;
  const bool withRamp = linearTransparency_ || ramp;
  const double lower = interval.lower();
  const double upper = interval.upper();
  auto function = vtkSmartPointer<vtkPiecewiseFunction>::New();
  // The outer zero points sit right beside the bounds; VTK clamps to the end values by default, so
  // everything beyond them stays at zero.
  function->AddPoint(transparencyModelBelow(lower), 0.0);
  if (!withRamp) function->AddPoint(lower, alpha);
  // With a ramp, opacity climbs from zero at the lower bound to alpha at the clip's upper bound,
  // then stays flat. For an interval from 0 to 10, a clip ending at 4 and transparency 20, alpha
  // is 0.8: value 2 gets about 0.4, and 4 to 10 get 0.8.
  function->AddPoint(withRamp ? std::min(upper, clip.upper()) : upper, alpha);
  function->AddPoint(upper, alpha);
  function->AddPoint(transparencyModelAbove(upper), 0.0);
  return function;
}

vtkSmartPointer<vtkPiecewiseFunction> TransparencyModel::getHiddenClassesOpacityFunction(
    const Interval& interval, const std::set<std::size_t>& hidden) const {
  auto function = getOpacityFunction(interval);
  for (const std::size_t index : hidden) {
    const double k = static_cast<double>(index);
    // Pin the neighbours' opacity, then clear the class itself.
    const double before = function->GetValue(k - 0.31);
    function->AddPoint(k - 0.31, before);
    const double after = function->GetValue(k + 0.31);
    function->AddPoint(k + 0.31, after);
    // AddSegment also removes points between its ends, such as an interval bound that lies on the
    // class.
    function->AddSegment(k - 0.3, 0.0, k + 0.3, 0.0);
  }
  return function;
}

void TransparencyModel::saveState(tavri::ms::MetaInformation& state) {
  state.enterGroup(getName());
  state.setValue("IsVisible", transparencyModelText(visible_));
  state.setValue("LinearTransparency", transparencyModelText(linearTransparency_));
  state.setValue("Transparency", QString::number(transparency_, 'g', 6).toStdString());
  state.leaveGroup();
}

void TransparencyModel::restoreState(tavri::ms::MetaInformation& state) {
  state.enterGroup(getName());
  setVisible(state.getValue("IsVisible") == "true");
  setLinearTransparency(state.getValue("LinearTransparency") == "true");
  // toFloat() gives 0 for text that is not a number, which restores as fully opaque.
  setTransparency(QString::fromStdString(state.getValue("Transparency")).toFloat());
  state.leaveGroup();
}
