#pragma once

#include <vtkChartXY.h>
#include <vtkCommand.h>
#include <vtkContextTransform.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTransform2D.h>

#include <cmath>
#include <utility>

namespace tavri::bench {

/// The display pixel of a data point of the chart's bottom-left corner.
inline std::pair<int, int> chartBenchPixel(vtkChartXY& chart, double x, double y) {
  const double data[2] = {x, y};
  double scene[2];
  chart.GetTransforms()[0]->GetTransform()->TransformPoints(data, scene, 1);
  return {static_cast<int>(std::lround(scene[0])), static_cast<int>(std::lround(scene[1]))};
}

/// A box dragged with the left button between two data points.
inline void chartBenchSelectBox(vtkChartXY& chart, vtkRenderWindowInteractor& interactor, std::pair<double, double> from,
                                std::pair<double, double> to) {
  const auto start = chartBenchPixel(chart, to.first, to.second);
  const auto end = chartBenchPixel(chart, from.first, from.second);
  interactor.SetEventInformation(start.first, start.second, 0, 0);
  interactor.InvokeEvent(vtkCommand::MouseMoveEvent);
  interactor.InvokeEvent(vtkCommand::LeftButtonPressEvent);
  interactor.SetEventInformation(end.first, end.second, 0, 0);
  interactor.InvokeEvent(vtkCommand::MouseMoveEvent);
  interactor.InvokeEvent(vtkCommand::LeftButtonReleaseEvent);
}

/// Wheel steps backward about a data point: zoomed out, so that a box can start beyond every point.
inline void chartBenchZoomOut(vtkChartXY& chart, vtkRenderWindowInteractor& interactor, double x, double y, int steps) {
  const auto at = chartBenchPixel(chart, x, y);
  interactor.SetEventInformation(at.first, at.second, 0, 0);
  for (int step = 0; step < steps; ++step) interactor.InvokeEvent(vtkCommand::MouseWheelBackwardEvent);
}

}  // namespace tavri::bench
