/*
 * Feeds one actor from a set of separate line segments that is refilled in place when the outline
 * changes. setCorners and setBounds return early if the shape and colour match what was last
 * drawn; otherwise they run beginLines, addLine for each edge and endLines, in that order. Both
 * fill the same lines, so each forgets the shape remembered by the other.
 */
#include "src/VtkExtensions/OutlineFrame.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkFloatArray.h>
#include <vtkLookupTable.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

OutlineFrame::OutlineFrame() : actor_(vtkSmartPointer<vtkActor>::New()) {
  actor_->SetVisibility(false);
  actor_->GetProperty()->SetLineWidth(2);
  // Made with its view, so that its first outline (a first image's tile) only fills it.
  points_ = vtkSmartPointer<vtkPoints>::New();
  lines_ = vtkSmartPointer<vtkPolyData>::New();
  scalars_ = vtkSmartPointer<vtkFloatArray>::New();
  lines_->AllocateEstimate(32, 2);
  lines_->SetPoints(points_);
  lines_->GetCellData()->SetScalars(scalars_);
  table_ = vtkSmartPointer<vtkLookupTable>::New();
  // Both entries hold the same colour, and each line's scalar is 0, inside the range -1 to 1, so
  // the lines come out in one flat colour.
  table_->SetNumberOfTableValues(2);
  table_->SetTableRange(-1, 1);
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(lines_);
  mapper->SetScalarModeToUseCellData();
  mapper->SetLookupTable(table_);
  mapper->UseLookupTableScalarRangeOn();
  actor_->SetMapper(mapper);
}

void OutlineFrame::setCorners(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                              double y3) {
  const std::array<double, 12> quadrilateral{x0, y0, x1, y1, x2, y2, x3, y3, color_[0], color_[1], color_[2], color_[3]};
  // The colour is part of the comparison, so the same corners after a setColor with another colour
  // are drawn again.
  if (drawnCorners_ == quadrilateral) return;
  drawnCorners_ = quadrilateral;
  corners_ = {{{x0, y0, 0}, {x1, y1, 0}, {x2, y2, 0}, {x3, y3, 0}}};
  drawnBox_.reset();
  beginLines();
  // The modulo closes the outline: for i = 3 the line runs from corner 3 back to corner 0.
  for (int i = 0; i < 4; ++i) addLine(corners_[i], corners_[(i + 1) % 4]);
  endLines();
}

// Of the stored corners only corner 0 changes here; corners 1 to 3 keep what the last setCorners
// gave them.
void OutlineFrame::setBounds(const double* bounds) {
  const std::array<double, 10> box{bounds[0], bounds[1], bounds[2], bounds[3], bounds[4],
                                   bounds[5], color_[0], color_[1], color_[2], color_[3]};
  if (drawnBox_ == box) return;
  drawnBox_ = box;
  drawnCorners_.reset();
  corners_[0] = {bounds[0], bounds[2], bounds[4]};
  width_ = bounds[1] - bounds[0];
  height_ = bounds[3] - bounds[2];
  depth_ = bounds[5] - bounds[4];
  const auto [x, y, z] = corners_[0];
  const double w = width_;
  const double h = height_;
  const auto rectangle = [&](double at) {
    addLine({x, y + h, at}, {x + w, y + h, at});
    addLine({x, y, at}, {x + w, y, at});
    addLine({x + w, y + h, at}, {x + w, y, at});
    addLine({x, y + h, at}, {x, y, at});
  };
  beginLines();
  rectangle(z);
  // A flat box gets 4 lines, one with depth 12: two rectangles and four connecting edges.
  if (depth_ != 0) {
    rectangle(z + depth_);
    for (const auto& [px, py] : {std::pair{x, y + h}, std::pair{x, y}, std::pair{x + w, y + h}, std::pair{x + w, y}}) {
      addLine({px, py, z}, {px, py, z + depth_});
    }
  }
  endLines();
}

void OutlineFrame::setColor(double r, double g, double b, double a) { color_ = {r, g, b, a}; }

void OutlineFrame::setVisible(bool visible) {
  visible_ = visible;
  actor_->SetVisibility(visible);
}

std::array<double, 3> OutlineFrame::getCorner(int index) const {
  return index >= 1 && index <= 3 ? corners_[index] : corners_[0];
}

// One mapper, table and line set for every outline: a new box (the tile view's, whose label
// moves it at every image) refills them instead of making and collecting a new pipeline.
void OutlineFrame::beginLines() {
  // Its cells and points emptied with their memory kept.
  lines_->Reset();
  points_->Reset();
  scalars_->Reset();
  // The ids index into the point list, so they have to restart whenever it is emptied.
  nextPointId_ = 0;
}

// Lines never share points.
void OutlineFrame::addLine(const std::array<double, 3>& from, const std::array<double, 3>& to) {
  points_->InsertNextPoint(from.data());
  points_->InsertNextPoint(to.data());
  const vtkIdType ids[2] = {static_cast<vtkIdType>(nextPointId_), static_cast<vtkIdType>(nextPointId_ + 1)};
  nextPointId_ += 2;
  lines_->InsertNextCell(VTK_LINE, 2, ids);
  // One scalar per line, added in step with the cells, because the mapper colours by cell data.
  scalars_->InsertNextValue(0);
}

void OutlineFrame::endLines() {
  for (vtkIdType i = 0; i < 2; ++i) table_->SetTableValue(i, color_[0], color_[1], color_[2], color_[3]);
  // The inserts above do not mark the objects as changed, so this is what tells the pipeline to
  // draw the refilled data.
  table_->Modified();
  points_->Modified();
  scalars_->Modified();
  lines_->Modified();
}
