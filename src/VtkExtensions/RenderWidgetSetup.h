#pragma once

#include <vtkSmartPointer.h>

class QVTKOpenGLNativeWidget;
class QWidget;
class vtkRenderer;

/// The render widget and renderer the VTK views and the minimap start from.
struct RenderWidgetSetup {
  /// A widget drawing into a GL window of its own with alpha bit planes and no multi-sampling,
  /// and a renderer in that window lit from both sides by lights that follow the camera,
  /// without depth peeling, over a gradient background; a frame's single translucent image is
  /// blended directly (see vtkDirectBlendRenderer). Its frames run VTK's parallel loops on the
  /// rendering thread alone (see vtkCallingThreadRenderWindow); its paint copies the frame and
  /// draws nothing more (see OpaqueFrameRenderWidget).
  explicit RenderWidgetSetup(QWidget* parent);

  QVTKOpenGLNativeWidget* widget;
  vtkSmartPointer<vtkRenderer> renderer;
};
