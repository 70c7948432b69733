#pragma once

#include <vtkOpenGLRenderer.h>
#include <vtkSmartPointer.h>

class vtkActor2D;
class vtkPoints;
class vtkUnsignedCharArray;

/// A renderer that draws its gradient background with one quad kept from frame to frame: its
/// corners change with the viewport's size, its colours with the background's, and its GL
/// buffers are made again only in a new context. VTK's own clear builds a new actor, mapper and
/// polygon for every frame, whose buffers are uploaded and whose program is looked up again each
/// time; the quad, the colours and the draw are the same, so are the pixels. A textured or
/// transparent background keeps VTK's clear.
class vtkKeptGradientRenderer : public vtkOpenGLRenderer {
public:
  static vtkKeptGradientRenderer* New();
  vtkTypeMacro(vtkKeptGradientRenderer, vtkOpenGLRenderer);

  void Clear() override;
  void ReleaseGraphicsResources(vtkWindow* window) override;

protected:
  vtkKeptGradientRenderer();
  ~vtkKeptGradientRenderer() override;

private:
  vtkKeptGradientRenderer(const vtkKeptGradientRenderer&) = delete;
  void operator=(const vtkKeptGradientRenderer&) = delete;

  void updateGradient();

  vtkSmartPointer<vtkPoints> corners_;
  vtkSmartPointer<vtkUnsignedCharArray> colours_;
  vtkSmartPointer<vtkActor2D> gradient_;
  int size_[2] = {-1, -1};
  // The colours the quad holds: the background's (bottom) and second one (top).
  double bottom_[3] = {-1, -1, -1};
  double top_[3] = {-1, -1, -1};
};
