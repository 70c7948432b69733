#pragma once

#include <limits>

#include <vtkChartXY.h>  // for the base class
#include <vtkVector.h>   // for the box corners

class vtkAxis;
class vtkIdTypeArray;

/// The XY chart of the result plots. It draws, lays out and pans as VTK's XY chart does, and
/// differs where the plots need it:
/// - the axis limits follow the data bounds, widened by a tenth of the data extent on each side;
/// - the wheel zooms the bottom and left axes about the pointer by fixed factors and stops at a
///   magnification of 100 relative to the smallest data extent;
/// - Ctrl (without Alt) held in the application adds box and click selections to the old ones;
/// - key presses are consumed and ignored;
/// - `SetAxesRanges` sets the x and y ranges at once (bookmarks);
/// - clearing the plots hides the tool tip.
/// Only plot types 0 (line), 1 (points), 2 (bar) and 3 (stacked) are made.
class vtkOwnChartXY : public vtkChartXY {
public:
  static vtkOwnChartXY* New();
  vtkTypeMacro(vtkOwnChartXY, vtkChartXY);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  /// Also widens the axis limits around the data when the bounds are due to be computed.
  void Update() override;

  using vtkChartXY::AddPlot;
  /// Null for a type outside 0 to 3.
  vtkPlot* AddPlot(int type) override;
  vtkPlot* AddPlot(int type, unsigned int blockIndex) override;

  /// Also hides the tool tip: it told of a point of the plots that went.
  void ClearPlots() override;

  /// On by default.
  void SetForceAxesToBounds(bool force) override;
  bool GetForceAxesToBounds() override { return forceToBounds_; }

  bool MouseWheelEvent(const vtkContextMouseEvent& mouse, int delta) override;
  bool MouseButtonReleaseEvent(const vtkContextMouseEvent& mouse) override;
  bool KeyPressEvent(const vtkContextKeyEvent& key) override;

  /// Bottom axis to [xMin, xMax], left axis to [yMin, yMax], each within its limits. They hold
  /// until the bounds are computed again (`RecalculateBounds`, a plot change).
  virtual void SetAxesRanges(double xMin, double xMax, double yMin, double yMax);

  /// Smallest non-zero extent of the data ranges at the last bound computation; the largest
  /// double before any or without data extent.
  double GetSmallestDataExtent() const { return smallestDataExtent_; }

protected:
  vtkOwnChartXY();
  ~vtkOwnChartXY() override;

private:
  vtkOwnChartXY(const vtkOwnChartXY&) = delete;
  void operator=(const vtkOwnChartXY&) = delete;

  // Widens the axis limits around the data ranges of the visible plots (as of their last
  // update); the base then sets the ranges themselves inside them.
  void recalculateAxisLimits();
  // The nearest point of a visible plot under the pointer: the tooltip shows it and a
  // selection-changed event selects it. False when none is near.
  bool locatePointInPlots(const vtkContextMouseEvent& mouse, int invokeEvent);
  void selectInMouseBox(const vtkContextMouseEvent& mouse);
  void zoomIntoMouseBox(const vtkContextMouseEvent& mouse);
  void zoomAxesIntoBox(vtkAxis* x, vtkAxis* y, const vtkVector2f& corner1, const vtkVector2f& corner2);
  void clearMouseBox();
  // The axes keep the ranges within their limits.
  void setBottomLeftRanges(double xMin, double xMax, double yMin, double yMax);

  bool forceToBounds_ = true;
  double smallestDataExtent_ = std::numeric_limits<double>::max();
};
