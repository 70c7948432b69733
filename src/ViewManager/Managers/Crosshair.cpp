/*
 * Draws the marker as VTK lines. Each setter stores its value and calls rebuild(), which makes the
 * geometry, colour table and mapper anew and hands them to the one actor made in the constructor.
 * A view that holds the actor therefore gets the change with its next rendering and need not fetch
 * the actor again.
 */
#include "src/ViewManager/Managers/Crosshair.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkFloatArray.h>
#include <vtkLookupTable.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include <algorithm>

Crosshair::Crosshair() : actor_(vtkSmartPointer<vtkActor>::New()) {
  actor_->SetVisibility(false);
  actor_->GetProperty()->SetLineWidth(2);
}

void Crosshair::setColor(double red, double green, double blue) {
  red_ = std::clamp(red, 0.0, 1.0);
  green_ = std::clamp(green, 0.0, 1.0);
  blue_ = std::clamp(blue, 0.0, 1.0);
  rebuild();
}

void Crosshair::setSize(const std::vector<double>& size) {
  if (size.size() == 3) size_ = {size[0], size[1], size[2]};
  rebuild();
}

void Crosshair::setSize(double x, double y, double z) {
  size_ = {x, y, z};
  rebuild();
}

void Crosshair::setPosition(double x, double y, double z) {
  position_ = {x, y, z};
  rebuild();
}

void Crosshair::setVisible(bool visible) {
  visible_ = visible;
  rebuild();
}

void Crosshair::rebuild() {
  auto points = vtkSmartPointer<vtkPoints>::New();
  auto lines = vtkSmartPointer<vtkCellArray>::New();
  // Only a guess at the room needed, 32 cells of 2 points, not a limit.
  lines->AllocateEstimate(32, 2);
  auto data = vtkSmartPointer<vtkPolyData>::New();
  auto scalars = vtkSmartPointer<vtkFloatArray>::New();
  const auto [x, y, z] = position_;
  const auto [sx, sy, sz] = size_;
  // Adds two points, one cell and one scalar together, so that the scalars match the lines one to
  // one, as cell data must.
  const auto addLine = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
    const vtkIdType ids[2] = {points->InsertNextPoint(x0, y0, z0), points->InsertNextPoint(x1, y1, z1)};
    lines->InsertNextCell(2, ids);
    scalars->InsertNextValue(0);
  };
  // With position (10, 20, 1) and size (5, 5, 0) this line runs from (5, 20, 1) to (15, 20, 1).
  addLine(x - sx, y, z, x + sx, y, z);
  addLine(x, y - sy, z, x, y + sy, z);
  if (threeD_) addLine(x, y, z - sz, x, y, z + sz);
  data->SetPoints(points);
  data->SetLines(lines);
  data->GetCellData()->SetScalars(scalars);

  // Both entries in the crosshair's colour: every line takes it, whatever its scalar.
  auto table = vtkSmartPointer<vtkLookupTable>::New();
  table->SetNumberOfTableValues(2);
  table->SetTableValue(0, red_, green_, blue_, 1);
  table->SetTableValue(1, red_, green_, blue_, 1);
  table->SetTableRange(-1, 1);
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(data);
  mapper->SetScalarModeToUseCellData();
  mapper->SetColorModeToMapScalars();
  mapper->SetLookupTable(table);
  // Makes the mapper use the table's range of -1 to 1 instead of its own.
  mapper->UseLookupTableScalarRangeOn();
  actor_->SetMapper(mapper);
  actor_->SetVisibility(visible_);
}
