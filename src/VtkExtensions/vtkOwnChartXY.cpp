/*
 * Turns wheel, button and range requests into axis ranges and point selections on top of VTK's XY
 * chart. While the plot transforms are invalid, Update() derives the axis limits and the smallest
 * data extent from the visible plots; the wheel later reads that extent to stop magnifying. A
 * button release closes the box held in MouseBox and treats it as a click, a selection or a zoom.
 * Scene positions go through an inverse plot transform before they meet data or become ranges, and
 * the transforms are recalculated after every range change made here.
 */
#include "src/VtkExtensions/vtkOwnChartXY.h"

#include <QGuiApplication>

#include <vtkAxis.h>
#include <vtkCommand.h>
#include <vtkContextMouseEvent.h>
#include <vtkContextScene.h>
#include <vtkContextTransform.h>
#include <vtkIdTypeArray.h>
#include <vtkMatrix3x3.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPlot.h>
#include <vtkSmartPointer.h>
#include <vtkTooltipItem.h>
#include <vtkTransform2D.h>
#include <vtkVector.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

vtkStandardNewMacro(vtkOwnChartXY);

namespace {

// How far the wheel may magnify relative to the smallest data extent.
constexpr double vtkOwnChartXYMaxMagnification = 100.0;
// Pointer distance, in pixels, within which a point counts as hit.
constexpr float vtkOwnChartXYPointTolerance = 5.0f;

// The set algorithms below need sorted input, and a repeated id would survive a union, so {5, 2,
// 5} becomes {2, 5}. A null array counts as an empty selection.
std::vector<vtkIdType> vtkOwnChartXYSortedIds(vtkIdTypeArray* ids) {
  std::vector<vtkIdType> sorted;
  if (ids == nullptr) return sorted;
  sorted.reserve(static_cast<size_t>(ids->GetNumberOfTuples()));
  for (vtkIdType i = 0; i < ids->GetNumberOfTuples(); ++i) sorted.push_back(ids->GetValue(i));
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return sorted;
}

// With old {1, 2} and fresh {2, 3}: Replace gives {2, 3}, Union {1, 2, 3}, SymmetricDifference {1,
// 3} and OldMinusNew {1}.
enum class vtkOwnChartXYCombination { Replace, Union, SymmetricDifference, OldMinusNew };

// The plot's selection becomes `fresh` combined with `old`.
void vtkOwnChartXYCombineSelection(vtkPlot* plot, vtkIdTypeArray* fresh, vtkIdTypeArray* old,
                                   vtkOwnChartXYCombination combination) {
  // Both inputs are copied before the plot is touched, so `fresh` may be the plot's own selection
  // array.
  const auto a = vtkOwnChartXYSortedIds(fresh);
  const auto b = vtkOwnChartXYSortedIds(old);
  std::vector<vtkIdType> result;
  switch (combination) {
    case vtkOwnChartXYCombination::Replace: result = a; break;
    case vtkOwnChartXYCombination::Union:
      std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
      break;
    case vtkOwnChartXYCombination::SymmetricDifference:
      std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
      break;
    case vtkOwnChartXYCombination::OldMinusNew:
      // The operands are swapped against the other cases: the old ids come first, since the fresh
      // ones are taken away from them.
      std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(result));
      break;
  }
  vtkNew<vtkIdTypeArray> selection;
  selection->SetNumberOfTuples(static_cast<vtkIdType>(result.size()));
  for (size_t i = 0; i < result.size(); ++i) selection->SetValue(static_cast<vtkIdType>(i), result[i]);
  plot->SetSelection(selection);
}

// A copy, since selecting reuses the plot's own array.
vtkSmartPointer<vtkIdTypeArray> vtkOwnChartXYCopySelection(vtkPlot* plot) {
  // A plot without a selection gives an empty array, not null.
  auto copy = vtkSmartPointer<vtkIdTypeArray>::New();
  if (plot->GetSelection() != nullptr) copy->DeepCopy(plot->GetSelection());
  return copy;
}

// Ctrl without Alt, as the application saw the keyboard at its last input event.
bool vtkOwnChartXYAddsToSelection() {
  const auto modifiers = QGuiApplication::keyboardModifiers();
  return modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
}

vtkVector2d vtkOwnChartXYToData(vtkTransform2D* transform, const vtkVector2f& scenePosition) {
  const double scene[2] = {scenePosition[0], scenePosition[1]};
  vtkVector2d data;
  transform->InverseTransformPoints(scene, data.GetData(), 1);
  return data;
}

// Plots take their positions in single precision.
vtkVector2f vtkOwnChartXYToPlot(vtkTransform2D* transform, const vtkVector2f& scenePosition) {
  const vtkVector2d data = vtkOwnChartXYToData(transform, scenePosition);
  return vtkVector2f(static_cast<float>(data[0]), static_cast<float>(data[1]));
}

// A corner's transform is a general scene item container, so children that are not plots are
// skipped. The order of the children is kept, which the hit test relies on.
std::vector<vtkPlot*> vtkOwnChartXYCornerPlots(vtkContextTransform* corner) {
  std::vector<vtkPlot*> plots;
  for (vtkIdType j = 0; j < corner->GetNumberOfItems(); ++j) {
    if (auto* plot = vtkPlot::SafeDownCast(corner->GetItem(j))) plots.push_back(plot);
  }
  return plots;
}

}  // namespace

vtkOwnChartXY::vtkOwnChartXY() = default;

vtkOwnChartXY::~vtkOwnChartXY() = default;

void vtkOwnChartXY::PrintSelf(ostream& os, vtkIndent indent) {
  // Goes past vtkChartXY to vtkChart, since the axes and plots are listed here.
  vtkChart::PrintSelf(os, indent);
  os << indent << "Axes: " << endl;
  for (int i = 0; i < 4; ++i) GetAxis(i)->PrintSelf(os, indent.GetNextIndent());
  os << indent << "Number of plots: " << GetNumberOfPlots() << endl;
  for (vtkIdType i = 0; i < GetNumberOfPlots(); ++i) {
    os << indent << "Plot " << i << ":" << endl;
    GetPlot(i)->PrintSelf(os, indent.GetNextIndent());
  }
}

void vtkOwnChartXY::Update() {
  vtkChartXY::Update();
  // The base's paint computes the ranges after this when the transforms are invalid; the limits
  // must be in place before, or the new ranges would be clamped to the old ones.
  if (!PlotTransformValid) recalculateAxisLimits();
}

vtkPlot* vtkOwnChartXY::AddPlot(int type) {
  return AddPlot(type, 0);
}

vtkPlot* vtkOwnChartXY::AddPlot(int type, unsigned int blockIndex) {
  // The test relies on the order of the chart type constants. A type outside the range adds
  // nothing and returns null, so callers must check the result; the overload without a block index
  // comes through here too.
  if (type < LINE || type > STACKED) return nullptr;
  return vtkChartXY::AddPlot(type, blockIndex);
}

void vtkOwnChartXY::ClearPlots() {
  vtkChartXY::ClearPlots();
  // The tooltip may still describe a point of a plot that has just been removed.
  Tooltip->SetVisible(false);
}

void vtkOwnChartXY::SetForceAxesToBounds(bool force) {
  // Setting the same value again must not mark the chart modified. A change reaches the axes at
  // the next recalculateAxisLimits(), which leaves their limits alone while the flag is off.
  if (forceToBounds_ == force) return;
  forceToBounds_ = force;
  Modified();
}

void vtkOwnChartXY::recalculateAxisLimits() {
  // Left, bottom, right, top, as the axes are numbered.
  std::array<std::array<double, 2>, 4> ranges{};
  // Tells an axis without data from one whose data starts at zero. Without it the zeros in
  // `ranges` would join every range, and data from 100 to 200 would count as 0 to 200.
  std::array<bool, 4> initialized{};
  const auto widen = [&](int axis, double minimum, double maximum) {
    if (!initialized[axis]) {
      ranges[axis] = {minimum, maximum};
      initialized[axis] = true;
    } else {
      ranges[axis] = {std::min(ranges[axis][0], minimum), std::max(ranges[axis][1], maximum)};
    }
  };
  for (vtkIdType i = 0; i < GetNumberOfPlots(); ++i) {
    vtkPlot* plot = GetPlot(i);
    if (!plot->GetVisible()) continue;
    double bounds[4] = {0.0, 0.0, 0.0, 0.0};
    plot->GetBounds(bounds);
    // Plots without data report a reversed x range; a NaN in the data must not reach the limits.
    if (!(bounds[1] >= bounds[0]) || !std::isfinite(bounds[2]) || !std::isfinite(bounds[3])) continue;
    // Each corner pairs one horizontal with one vertical axis: 0 is bottom and left, 1 bottom and
    // right, 2 top and right, 3 top and left. A plot in corner 1 therefore widens the bottom axis
    // by its x bounds and the right axis by its y bounds.
    const int corner = GetPlotCorner(plot);
    if (corner == 0 || corner == 3) widen(vtkAxis::LEFT, bounds[2], bounds[3]);
    if (corner == 0 || corner == 1) widen(vtkAxis::BOTTOM, bounds[0], bounds[1]);
    if (corner == 1 || corner == 2) widen(vtkAxis::RIGHT, bounds[2], bounds[3]);
    if (corner == 2 || corner == 3) widen(vtkAxis::TOP, bounds[0], bounds[1]);
  }
  // Stays at the largest double when no axis has an extent; the wheel's ratio then exceeds its
  // maximum for any ordinary range, and the wheel leaves the axes as they are.
  smallestDataExtent_ = std::numeric_limits<double>::max();
  for (int i = 0; i < 4; ++i) {
    const double extent = std::abs(ranges[i][1] - ranges[i][0]);
    // The wheel's limit holds whether or not the limits follow the data.
    if (extent != 0.0) smallestDataExtent_ = std::min(smallestDataExtent_, extent);
    if (!forceToBounds_) continue;
    vtkAxis* axis = GetAxis(i);
    if (extent != 0.0) {
      // A tenth of the extent is left free on both sides: data from 0 to 50 gives limits of -5 and
      // 55.
      axis->SetMinimumLimit(ranges[i][0] - extent / 10);
      axis->SetMaximumLimit(ranges[i][1] + extent / 10);
    } else {
      // A single value (or no data) would pin the axis to one point, where nothing can be drawn.
      axis->SetMinimumLimit(std::numeric_limits<double>::lowest());
      axis->SetMaximumLimit(std::numeric_limits<double>::max());
    }
  }
  Modified();
}

// Zooms the bottom and left axes about the pointer. Every path returns true, so the event counts
// as handled even when no range changes.
bool vtkOwnChartXY::MouseWheelEvent(const vtkContextMouseEvent& mouse, int delta) {
  if (Tooltip) Tooltip->SetVisible(false);
  if (delta == 0) return true;
  vtkAxis* xAxis = GetAxis(vtkAxis::BOTTOM);
  vtkAxis* yAxis = GetAxis(vtkAxis::LEFT);
  vtkNew<vtkTransform2D> transform;
  // The unscaled transform leaves out the plots' own shift and scale, so the pointer comes out in
  // axis units and the results can go straight to the axes.
  if (!CalculateUnscaledPlotTransform(xAxis, yAxis, transform)) return true;
  const vtkVector2d pointer = vtkOwnChartXYToData(transform, mouse.GetPos());
  const double px = pointer.GetX();
  const double py = pointer.GetY();
  const double dxMax = xAxis->GetMaximum() - px;
  const double dxMin = px - xAxis->GetMinimum();
  const double dyMax = yAxis->GetMaximum() - py;
  const double dyMin = py - yAxis->GetMinimum();
  // Outside the axes' ranges, or on a reversed axis.
  if (dxMax <= 0 || dxMin <= 0 || dyMax <= 0 || dyMin <= 0) return true;
  // Both distances from the pointer shrink or grow by the same factor, so the value under the
  // pointer stays in place. With a range of 0 to 100 and the pointer at 25, zooming in gives 5 to
  // 85, where 25 is still a quarter of the way along. 1.25 is the inverse of 0.8, so a step back
  // from there restores 0 to 100.
  const double factor = delta > 0 ? 0.8 : 1.25;
  const double xMin = px - factor * dxMin;
  const double xMax = px + factor * dxMax;
  const double yMin = py - factor * dyMin;
  const double yMax = py + factor * dyMax;
  // One smallest extent, taken over all four axes, bounds both directions: if it is 10, a range
  // narrower than 0.1 is refused. Either axis failing the test stops both, so they zoom together
  // or not at all.
  if (smallestDataExtent_ / std::abs(xMax - xMin) > vtkOwnChartXYMaxMagnification ||
      smallestDataExtent_ / std::abs(yMax - yMin) > vtkOwnChartXYMaxMagnification) {
    return true;
  }
  setBottomLeftRanges(xMin, xMax, yMin, yMax);
  return true;
}

bool vtkOwnChartXY::MouseButtonReleaseEvent(const vtkContextMouseEvent& mouse) {
  // Items in the plot corners get the event first; one that takes it ends the handling, and the
  // mouse box is left as it is.
  for (vtkContextTransform* corner : GetTransforms()) {
    if (corner->MouseButtonReleaseEvent(mouse)) return true;
  }
  const int button = mouse.GetButton();
  const bool boxButton = button == vtkContextMouseEvent::LEFT_BUTTON ||
                         button == vtkContextMouseEvent::MIDDLE_BUTTON ||
                         button == vtkContextMouseEvent::RIGHT_BUTTON;
  if (boxButton) {
    // The size is signed, negative when the drag went towards smaller coordinates, which is why
    // the tests on it take the absolute value.
    MouseBox.SetWidth(mouse.GetPos().GetX() - MouseBox.GetX());
    MouseBox.SetHeight(mouse.GetPos().GetY() - MouseBox.GetY());
    // A click has to be small in both directions. A drag of 0 by 40 pixels is no click; it goes on
    // to the box handlers, which drop it as too thin.
    const bool click = std::abs(MouseBox.GetWidth()) < 0.5f && std::abs(MouseBox.GetHeight()) < 0.5f;
    if (click && (button == Actions.Select() || button == Actions.Pan())) {
      clearMouseBox();
      // A click with the pan button alone is reported as not handled. When one button serves both
      // actions, selecting wins.
      if (button != Actions.Select()) return false;
      locatePointInPlots(mouse, vtkCommand::SelectionChangedEvent);
      return true;
    }
  }
  if (button == Actions.Select()) {
    selectInMouseBox(mouse);
    return true;
  }
  if (button == Actions.Zoom()) {
    zoomIntoMouseBox(mouse);
    return true;
  }
  // The base's other actions (axis zoom, polygon selection, dragging) where they are assigned.
  return vtkChartXY::MouseButtonReleaseEvent(mouse);
}

// Takes every key without acting on it, so the base class's key handling does not run.
bool vtkOwnChartXY::KeyPressEvent(const vtkContextKeyEvent&) {
  return true;
}

void vtkOwnChartXY::SetAxesRanges(double xMin, double xMax, double yMin, double yMax) {
  // The limits of the present data hold even when nothing was painted since it came.
  if (!PlotTransformValid) Update();
  setBottomLeftRanges(xMin, xMax, yMin, yMax);
}

// The shared end of the wheel and SetAxesRanges(). The top and right axes keep their ranges. The
// transforms are computed from the axes, so they come after both ranges are set.
void vtkOwnChartXY::setBottomLeftRanges(double xMin, double xMax, double yMin, double yMax) {
  vtkAxis* xAxis = GetAxis(vtkAxis::BOTTOM);
  vtkAxis* yAxis = GetAxis(vtkAxis::LEFT);
  xAxis->SetRange(xMin, xMax);
  xAxis->RecalculateTickSpacing();
  yAxis->SetRange(yMin, yMax);
  yAxis->RecalculateTickSpacing();
  RecalculatePlotTransforms();
  if (Scene) Scene->SetDirty(true);
}

// Finds the point under the pointer, shows it in the tooltip and returns true on a hit. A negative
// `invokeEvent` stops there; SelectionChangedEvent also selects the point, and any other event is
// only sent out.
bool vtkOwnChartXY::locatePointInPlots(const vtkContextMouseEvent& mouse, int invokeEvent) {
  const vtkVector2i screen = mouse.GetScreenPos();
  const bool inside = screen[0] > Point1[0] && screen[0] < Point2[0] && screen[1] > Point1[1] &&
                      screen[1] < Point2[1];
  if (!inside || GetNumberOfPlots() == 0 || GetTransforms().empty()) return false;
  const bool selecting = invokeEvent == vtkCommand::SelectionChangedEvent;
  const bool adding = selecting && vtkOwnChartXYAddsToSelection();
  for (vtkContextTransform* corner : GetTransforms()) {
    const auto plots = vtkOwnChartXYCornerPlots(corner);
    if (plots.empty()) continue;
    vtkTransform2D* transform = corner->GetTransform();
    const vtkVector2f position = vtkOwnChartXYToPlot(transform, mouse.GetPos());
    vtkMatrix3x3* matrix = transform->GetMatrix();
    // The matrix diagonal holds pixels per plot unit, so dividing turns the pixel tolerance into
    // plot units: at 10 pixels per unit, 5 pixels become 0.5. The scale is negative on a reversed
    // axis, hence the absolute value.
    const vtkVector2f tolerance(
        static_cast<float>(std::abs(vtkOwnChartXYPointTolerance / matrix->GetElement(0, 0))),
        static_cast<float>(std::abs(vtkOwnChartXYPointTolerance / matrix->GetElement(1, 1))));
    // Backwards, because later plots are drawn over earlier ones and the topmost point should be
    // the one hit.
    for (auto plot = plots.rbegin(); plot != plots.rend(); ++plot) {
      if (!(*plot)->GetVisible()) continue;
      vtkVector2f plotPosition;
      vtkIdType segmentIndex = -1;
      const vtkIdType index = (*plot)->GetNearestPoint(position, tolerance, &plotPosition, &segmentIndex);
      if (index < 0) {
        // A click beside every point clears the selection, unless it is to be added to.
        if (selecting && !adding) {
          (*plot)->SelectPoints(position, position);
          if (Scene) Scene->SetDirty(true);
        }
        continue;
      }
      const vtkRectd shiftScale = (*plot)->GetShiftScale();
      // Undoes the plot's shift and scale, stored as x shift, y shift, x scale, y scale. With a
      // shift of -1000 and a scale of 2, a plot position of 20 is the data value 20 / 2 + 1000 =
      // 1010.
      const vtkVector2d dataPosition(plotPosition[0] / shiftScale[2] - shiftScale[0],
                                     plotPosition[1] / shiftScale[3] - shiftScale[1]);
      SetTooltipInfo(mouse, dataPosition, index, *plot, segmentIndex);
      if (invokeEvent < 0) return true;
      // Selected before the event goes out, so that its observers read the new selection.
      if (selecting) {
        const auto old = vtkOwnChartXYCopySelection(*plot);
        vtkNew<vtkIdTypeArray> found;
        found->InsertNextValue(index);
        vtkOwnChartXYCombineSelection(*plot, found, old,
                                      adding ? vtkOwnChartXYCombination::Union : vtkOwnChartXYCombination::Replace);
      }
      // Lives only for the duration of the call, so observers must copy what they want to keep.
      vtkChartPlotData plotData;
      plotData.SeriesName = (*plot)->GetLabel();
      plotData.Position = plotPosition;
      plotData.ScreenPosition = screen;
      plotData.Index = static_cast<int>(index);
      InvokeEvent(invokeEvent, &plotData);
      return true;
    }
  }
  return false;
}

void vtkOwnChartXY::selectInMouseBox(const vtkContextMouseEvent& mouse) {
  // A box without area in either direction selects nothing: the old selection stays and no event
  // is sent.
  if (std::abs(MouseBox.GetWidth()) < 0.5f || std::abs(MouseBox.GetHeight()) < 0.5f) {
    clearMouseBox();
    return;
  }
  vtkOwnChartXYCombination combination = vtkOwnChartXYCombination::Replace;
  // Ctrl comes before the chart's selection mode, so with Ctrl held even toggling or subtracting
  // becomes a union.
  if (SelectionMode == vtkContextScene::SELECTION_ADDITION || vtkOwnChartXYAddsToSelection()) {
    combination = vtkOwnChartXYCombination::Union;
  } else if (SelectionMode == vtkContextScene::SELECTION_TOGGLE) {
    combination = vtkOwnChartXYCombination::SymmetricDifference;
  } else if (SelectionMode == vtkContextScene::SELECTION_SUBTRACTION) {
    combination = vtkOwnChartXYCombination::OldMinusNew;
  }
  const vtkVector2f origin(MouseBox.GetX(), MouseBox.GetY());
  for (vtkContextTransform* corner : GetTransforms()) {
    const auto plots = vtkOwnChartXYCornerPlots(corner);
    if (plots.empty()) continue;
    // Converted anew for each corner, since the same pixels mean different values on another pair
    // of axes.
    const vtkVector2f a = vtkOwnChartXYToPlot(corner->GetTransform(), origin);
    const vtkVector2f b = vtkOwnChartXYToPlot(corner->GetTransform(), mouse.GetPos());
    // The drag may have gone in any direction and an axis may be reversed, so the corners are put
    // in order for each coordinate.
    const vtkVector2f minimum(std::min(a[0], b[0]), std::min(a[1], b[1]));
    const vtkVector2f maximum(std::max(a[0], b[0]), std::max(a[1], b[1]));
    for (vtkPlot* plot : plots) {
      if (!plot->GetVisible()) continue;
      // Has to be taken before SelectPoints(), which overwrites the selection the combination
      // still needs.
      const auto old = vtkOwnChartXYCopySelection(plot);
      plot->SelectPoints(minimum, maximum);
      vtkOwnChartXYCombineSelection(plot, plot->GetSelection(), old, combination);
    }
  }
  // Sent once, after all plots hold their new selection, and without call data, unlike the event
  // of a click, which carries the point.
  InvokeEvent(vtkCommand::SelectionChangedEvent);
  clearMouseBox();
  if (Scene) Scene->SetDirty(true);
}

void vtkOwnChartXY::zoomIntoMouseBox(const vtkContextMouseEvent& mouse) {
  if (std::abs(MouseBox.GetWidth()) < 0.5f || std::abs(MouseBox.GetHeight()) < 0.5f) {
    clearMouseBox();
    return;
  }
  const vtkVector2f origin(MouseBox.GetX(), MouseBox.GetY());
  // The same pixel box is applied to both pairs of axes, each through its own transform, so plots
  // in every corner zoom to what lay inside the box.
  zoomAxesIntoBox(GetAxis(vtkAxis::BOTTOM), GetAxis(vtkAxis::LEFT), origin, mouse.GetPos());
  zoomAxesIntoBox(GetAxis(vtkAxis::TOP), GetAxis(vtkAxis::RIGHT), origin, mouse.GetPos());
  RecalculatePlotTransforms();
  clearMouseBox();
  if (Scene) Scene->SetDirty(true);
}

void vtkOwnChartXY::zoomAxesIntoBox(vtkAxis* x, vtkAxis* y, const vtkVector2f& corner1,
                                    const vtkVector2f& corner2) {
  vtkNew<vtkTransform2D> transform;
  // Built from the ranges as they are before the zoom; both corners are converted before either
  // axis changes.
  CalculateUnscaledPlotTransform(x, y, transform);
  const vtkVector2d a = vtkOwnChartXYToData(transform, corner1);
  const vtkVector2d b = vtkOwnChartXYToData(transform, corner2);
  // A reversed axis stays reversed.
  const auto zoom = [](vtkAxis* axis, double p, double q) {
    if (axis->GetMaximum() > axis->GetMinimum()) {
      axis->SetRange(std::min(p, q), std::max(p, q));
    } else {
      // On an axis running from 100 down to 0, a box between 20 and 60 gives the range 60 to 20.
      axis->SetRange(std::max(p, q), std::min(p, q));
    }
    axis->RecalculateTickSpacing();
  };
  zoom(x, a[0], b[0]);
  zoom(y, a[1], b[1]);
}

// Ends the box on the screen and in size; its starting corner keeps its last position.
void vtkOwnChartXY::clearMouseBox() {
  MouseBox.SetWidth(0.0f);
  MouseBox.SetHeight(0.0f);
  DrawBox = false;
}
