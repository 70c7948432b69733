#include "src/VtkExtensions/vtkMeasuredTextActor.h"

#include <vtkImageData.h>
#include <vtkObjectFactory.h>
#include <vtkTextProperty.h>
#include <vtkTexture.h>
#include <vtkViewport.h>
#include <vtkWindow.h>

vtkStandardNewMacro(vtkMeasuredTextActor);

vtkMeasuredTextActor::vtkMeasuredTextActor() = default;

vtkMeasuredTextActor::~vtkMeasuredTextActor() = default;

bool vtkMeasuredTextActor::RenderImage(vtkTextProperty* property, vtkViewport* viewport) {
  // Without a window the base reports the error as it would.
  if (viewport == nullptr || viewport->GetVTKWindow() == nullptr) return Superclass::RenderImage(property, viewport);
  // The rectangle VTK computes next takes the text's size from its measure; only its texture
  // coordinates read the picture, and they are computed again with the picture.
  pendingProperty_ = property;
  return true;
}

void vtkMeasuredTextActor::renderPendingPicture(vtkViewport* viewport) {
  if (pendingProperty_ == nullptr || viewport == nullptr || viewport->GetVTKWindow() == nullptr) return;
  vtkTextProperty* property = pendingProperty_;
  pendingProperty_ = nullptr;
  if (!Superclass::RenderImage(property, viewport)) {
    vtkErrorMacro(<< "Failed rendering text to buffer");
    return;
  }
  ComputeRectangle(viewport);
  ImageData->Modified();
  GetTexture()->Modified();
  // The texture is part of the actor's time: built after it, as VTK's actor ends its build.
  BuildTime.Modified();
}

int vtkMeasuredTextActor::RenderOpaqueGeometry(vtkViewport* viewport) {
  const int rendered = Superclass::RenderOpaqueGeometry(viewport);
  renderPendingPicture(viewport);
  return rendered;
}

int vtkMeasuredTextActor::RenderTranslucentPolygonalGeometry(vtkViewport* viewport) {
  renderPendingPicture(viewport);
  return Superclass::RenderTranslucentPolygonalGeometry(viewport);
}

int vtkMeasuredTextActor::RenderOverlay(vtkViewport* viewport) {
  renderPendingPicture(viewport);
  return Superclass::RenderOverlay(viewport);
}
