#pragma once

#include <vtkOpenGLTextActor.h>  // for the base class

class vtkTextProperty;
class vtkViewport;

/// A text actor whose size is measured from its text and whose picture is rendered only when it
/// is drawn. Fitting a title to a box (vtkTextActor::SetConstrainedFontSize) asks for the size at
/// every font size it tries, and VTK's actor renders the whole text into a new picture for each;
/// here the measure alone answers and the one picture drawn is that of the last size asked for.
/// Sizes, bounds and pixels are those of VTK's actor.
class vtkMeasuredTextActor : public vtkOpenGLTextActor {
public:
  static vtkMeasuredTextActor* New();
  vtkTypeMacro(vtkMeasuredTextActor, vtkOpenGLTextActor);

  int RenderOpaqueGeometry(vtkViewport* viewport) override;
  int RenderTranslucentPolygonalGeometry(vtkViewport* viewport) override;
  int RenderOverlay(vtkViewport* viewport) override;

protected:
  vtkMeasuredTextActor();
  ~vtkMeasuredTextActor() override;

  /// Notes the text property to render with; the picture follows when the actor is drawn.
  bool RenderImage(vtkTextProperty* property, vtkViewport* viewport) override;

private:
  vtkMeasuredTextActor(const vtkMeasuredTextActor&) = delete;
  void operator=(const vtkMeasuredTextActor&) = delete;

  /// Renders the picture last asked for, if any, as VTK's actor does when its text changes.
  void renderPendingPicture(vtkViewport* viewport);

  vtkTextProperty* pendingProperty_ = nullptr;
};
