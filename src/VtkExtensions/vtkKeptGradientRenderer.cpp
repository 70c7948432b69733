#include "src/VtkExtensions/vtkKeptGradientRenderer.h"

#include <vtk_glew.h>

#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLState.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>

vtkStandardNewMacro(vtkKeptGradientRenderer);

vtkKeptGradientRenderer::vtkKeptGradientRenderer()
    : corners_(vtkSmartPointer<vtkPoints>::New()), colours_(vtkSmartPointer<vtkUnsignedCharArray>::New()),
      gradient_(vtkSmartPointer<vtkActor2D>::New()) {
  // Two triangles over the viewport, its two lower corners in the first colour, the two upper
  // ones in the second: the polygon VTK's clear draws.
  corners_->SetNumberOfPoints(4);
  colours_->SetNumberOfComponents(4);
  colours_->SetNumberOfTuples(4);
  vtkNew<vtkCellArray> triangles;
  const vtkIdType lowerRight[3] = {0, 1, 2};
  const vtkIdType upperLeft[3] = {0, 2, 3};
  triangles->InsertNextCell(3, lowerRight);
  triangles->InsertNextCell(3, upperLeft);
  vtkNew<vtkPolyData> quad;
  quad->SetPoints(corners_);
  quad->SetPolys(triangles);
  quad->GetPointData()->SetScalars(colours_);
  vtkNew<vtkPolyDataMapper2D> mapper;
  mapper->SetInputData(quad);
  gradient_->SetMapper(mapper);
}

vtkKeptGradientRenderer::~vtkKeptGradientRenderer() = default;

void vtkKeptGradientRenderer::updateGradient() {
  const int* size = this->GetSize();
  if (!std::equal(size, size + 2, size_)) {
    std::copy(size, size + 2, size_);
    corners_->SetPoint(0, 0, 0, 0);
    corners_->SetPoint(1, size[0], 0, 0);
    corners_->SetPoint(2, size[0], size[1], 0);
    corners_->SetPoint(3, 0, size[1], 0);
    corners_->Modified();
  }
  if (!std::equal(this->Background, this->Background + 3, bottom_) ||
      !std::equal(this->Background2, this->Background2 + 3, top_)) {
    std::copy(this->Background, this->Background + 3, bottom_);
    std::copy(this->Background2, this->Background2 + 3, top_);
    // The bytes VTK's clear gives: each channel scaled to 255, held as a float, cut to a byte.
    const auto corner = [this](vtkIdType first, const double* colour) {
      const float tuple[4] = {float(colour[0] * 255), float(colour[1] * 255), float(colour[2] * 255), 255.0f};
      colours_->SetTuple(first, tuple);
      colours_->SetTuple(first + 1, tuple);
    };
    corner(0, bottom_);
    corner(2, top_);
    colours_->Modified();
  }
}

void vtkKeptGradientRenderer::Clear() {
  if (!this->GradientBackground || this->TexturedBackground || this->Transparent()) {
    vtkOpenGLRenderer::Clear();
    return;
  }
  // VTK's clear of the colour and depth without its gradient, then the kept gradient drawn as
  // VTK draws its own: over the whole viewport, without the depth test. The flag is set back
  // directly, not through its setter, so the renderer is not marked modified in every frame.
  this->GradientBackground = false;
  vtkOpenGLRenderer::Clear();
  this->GradientBackground = true;
  updateGradient();
  vtkOpenGLState* state = this->GetState();
  state->vtkglDisable(GL_DEPTH_TEST);
  gradient_->RenderOverlay(this);
  state->vtkglEnable(GL_DEPTH_TEST);
}

void vtkKeptGradientRenderer::ReleaseGraphicsResources(vtkWindow* window) {
  // The quad's buffers belong to the window's context, which may go or be left.
  gradient_->ReleaseGraphicsResources(window);
  vtkOpenGLRenderer::ReleaseGraphicsResources(window);
}
