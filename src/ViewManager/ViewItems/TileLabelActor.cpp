#include "src/ViewManager/ViewItems/TileLabelActor.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkTextProperty.h>
#include <vtkTextRenderer.h>

#include <algorithm>

vtkStandardNewMacro(TileLabelActor);

TileLabelActor::TileLabelActor() = default;

TileLabelActor::~TileLabelActor() = default;

bool TileLabelActor::measure(int box[4]) {
  const char* input = GetInput();
  vtkTextProperty* property = GetTextProperty();
  if (property == nullptr || input == nullptr || *input == '\0') return false;
  if (!measured_ || measuredInput_ != input || measuredProperty_ != property->GetMTime()) {
    measured_ = true;
    measuredInput_ = input;
    measuredProperty_ = property->GetMTime();
    measuredEmpty_ = GetBoundingBox(box_) == 0;
  }
  std::copy(box_, box_ + 4, box);
  return !measuredEmpty_;
}

void TileLabelActor::prepareFont(const std::string& glyphs) {
  vtkTextRenderer* renderer = vtkTextRenderer::GetInstance();
  vtkTextProperty* property = GetTextProperty();
  if (renderer == nullptr || property == nullptr) return;
  // Any text's box loads its glyphs with those of the line height (a blank has no ink).
  int box[4];
  renderer->GetBoundingBox(property, glyphs.empty() ? std::string(" ") : glyphs, box, GetRenderedDPI());
}

double* TileLabelActor::GetBounds() {
  int box[4];
  if (!measure(box)) return vtkTextActor3D::GetBounds();
  // VTK draws the picture's pixels [box] with this actor's matrix; its image actor's bounds are
  // those pixel corners moved by that matrix, computed the same way here.
  vtkNew<vtkMatrix4x4> matrix;
  GetMatrix(matrix);
  double lowest[3] = {VTK_DOUBLE_MAX, VTK_DOUBLE_MAX, VTK_DOUBLE_MAX};
  double highest[3] = {-VTK_DOUBLE_MAX, -VTK_DOUBLE_MAX, -VTK_DOUBLE_MAX};
  for (int corner = 0; corner < 8; ++corner) {
    double point[4] = {static_cast<double>(box[(corner & 1) != 0 ? 1 : 0]),
                       static_cast<double>(box[(corner & 2) != 0 ? 3 : 2]), 0.0, 1.0};
    matrix->MultiplyPoint(point, point);
    for (int axis = 0; axis < 3; ++axis) {
      const double value = point[axis] / point[3];
      lowest[axis] = std::min(lowest[axis], value);
      highest[axis] = std::max(highest[axis], value);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    Bounds[2 * axis] = lowest[axis];
    Bounds[2 * axis + 1] = highest[axis];
  }
  return Bounds;
}
