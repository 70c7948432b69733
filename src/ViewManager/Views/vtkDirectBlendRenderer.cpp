#include "src/ViewManager/Views/vtkDirectBlendRenderer.h"

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkImageMapper3D.h>
#include <vtkImageProperty.h>
#include <vtkImageSlice.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkOpenGLState.h>
#include <vtkPointData.h>
#include <vtkProp.h>

vtkStandardNewMacro(vtkDirectBlendRenderer);

namespace {

// An image of colours that are all fully transparent (a region's hidden filling) adds nothing
// to a frame, blended in any order. Its colours are its scalars when no lookup table maps them.
bool directBlendRendererDrawsNothing(vtkImageSlice* image) {
  if (image->GetProperty() != nullptr && image->GetProperty()->GetLookupTable() != nullptr) return false;
  vtkImageMapper3D* mapper = image->GetMapper();
  vtkImageData* input = mapper != nullptr ? mapper->GetInput() : nullptr;
  vtkDataArray* colours = input != nullptr ? input->GetPointData()->GetScalars() : nullptr;
  if (colours == nullptr || colours->GetDataType() != VTK_UNSIGNED_CHAR) return false;
  const int components = colours->GetNumberOfComponents();
  if (components != 2 && components != 4) return false;
  // The range is kept with the array until its values change.
  double alpha[2];
  colours->GetRange(alpha, components - 1);
  return alpha[1] == 0;
}

}  // namespace

bool vtkDirectBlendRenderer::translucentLayerIsOneImage() const {
  vtkImageSlice* translucent = nullptr;
  for (int i = 0; i < this->PropArrayCount; ++i) {
    vtkProp* prop = this->PropArray[i];
    if (!prop->HasTranslucentPolygonalGeometry()) continue;
    auto* image = vtkImageSlice::SafeDownCast(prop);
    if (image == nullptr) return false;
    if (directBlendRendererDrawsNothing(image)) continue;
    if (translucent != nullptr) return false;
    translucent = image;
  }
  // One image slice is one flat layer: none of its fragments lies over another of its own.
  return true;
}

void vtkDirectBlendRenderer::DeviceRenderTranslucentPolygonalGeometry(vtkFrameBufferObjectBase* fbo) {
  // Picking and depth peeling keep VTK's own passes.
  lastDirect_ = this->Selector == nullptr && !this->UseDepthPeeling && translucentLayerIsOneImage();
  if (lastDirect_) {
    vtkRenderer::DeviceRenderTranslucentPolygonalGeometry(fbo);
    // The overlays then draw without depth writes, as after the order-independent pass: the
    // same state, so the same shader variants and the same pixels.
    if (auto* window = vtkOpenGLRenderWindow::SafeDownCast(this->RenderWindow)) window->GetState()->vtkglDepthMask(0);
    return;
  }
  vtkOpenGLRenderer::DeviceRenderTranslucentPolygonalGeometry(fbo);
}
