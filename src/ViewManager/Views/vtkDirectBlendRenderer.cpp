#include "src/ViewManager/Views/vtkDirectBlendRenderer.h"

#include <vtkImageData.h>
#include <vtkImageMapper3D.h>
#include <vtkImageProperty.h>
#include <vtkImageSlice.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkOpenGLState.h>
#include <vtkPointData.h>
#include <vtkProp.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <utility>

vtkStandardNewMacro(vtkDirectBlendRenderer);

namespace {

// The colours an image slice shows when no lookup table maps its scalars: its scalars, if they
// are bytes with an alpha component.
vtkUnsignedCharArray* directBlendRendererColours(vtkImageSlice* image, int& components) {
  if (image->GetProperty() != nullptr && image->GetProperty()->GetLookupTable() != nullptr) return nullptr;
  vtkImageMapper3D* mapper = image->GetMapper();
  vtkImageData* input = mapper != nullptr ? mapper->GetInput() : nullptr;
  auto* colours = vtkUnsignedCharArray::SafeDownCast(input != nullptr ? input->GetPointData()->GetScalars() : nullptr);
  if (colours == nullptr) return nullptr;
  components = colours->GetNumberOfComponents();
  return components == 2 || components == 4 ? colours : nullptr;
}

}  // namespace

// An image of colours that are all fully transparent (a region's hidden filling) adds nothing
// to a frame, blended in any order. The first colour that shows ends the walk (an ion image's
// comes at once); colours found all transparent are remembered while they stay the same, so a
// hidden filling is walked once.
bool vtkDirectBlendRenderer::drawsNothing(vtkImageSlice* image, Transparent& seen) const {
  int components = 0;
  vtkUnsignedCharArray* colours = directBlendRendererColours(image, components);
  // An image without colours counts as a layer.
  if (colours == nullptr || colours->GetNumberOfTuples() == 0) return false;
  const vtkMTimeType time = colours->GetMTime();
  for (const auto& [array, when] : transparent_) {
    if (array == colours && when == time) {
      seen.emplace_back(colours, time);
      return true;
    }
  }
  const unsigned char* alpha = colours->GetPointer(0) + (components - 1);
  const unsigned char* end = alpha + colours->GetNumberOfTuples() * components;
  for (; alpha < end; alpha += components) {
    if (*alpha != 0) return false;
  }
  seen.emplace_back(colours, time);
  return true;
}

bool vtkDirectBlendRenderer::translucentLayerIsOneImage() {
  Transparent seen;
  vtkImageSlice* translucent = nullptr;
  bool one = true;
  for (int i = 0; i < this->PropArrayCount && one; ++i) {
    vtkProp* prop = this->PropArray[i];
    if (!prop->HasTranslucentPolygonalGeometry()) continue;
    auto* image = vtkImageSlice::SafeDownCast(prop);
    if (image == nullptr) {
      one = false;
    } else if (!drawsNothing(image, seen)) {
      one = translucent == nullptr;
      translucent = image;
    }
  }
  // A walk that stopped early keeps what it did not reach; arrays gone leave the list.
  if (!one) {
    for (const auto& entry : transparent_) {
      if (entry.first == nullptr) continue;
      const bool listed = std::any_of(seen.begin(), seen.end(), [&](const auto& s) { return s.first == entry.first; });
      if (!listed) seen.push_back(entry);
    }
  }
  transparent_ = std::move(seen);
  // One image slice is one flat layer: none of its fragments lies over another of its own.
  return one;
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
