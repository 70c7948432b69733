#include "src/VtkExtensions/vtkDirectBlendRenderer.h"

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
// hidden filling is walked once. `drawnBefore` tells whether an earlier frame drew them so.
bool vtkDirectBlendRenderer::drawsNothing(vtkImageSlice* image, bool& drawnBefore) {
  drawnBefore = false;
  int components = 0;
  vtkUnsignedCharArray* colours = directBlendRendererColours(image, components);
  // An image without colours counts as a layer.
  if (colours == nullptr || colours->GetNumberOfTuples() == 0) return false;
  const vtkMTimeType time = colours->GetMTime();
  const auto known = std::find_if(transparent_.begin(), transparent_.end(),
                                  [colours](const auto& entry) { return entry.colours == colours; });
  if (known != transparent_.end() && known->time == time) {
    drawnBefore = known->drawn;
    known->drawn = true;
    return true;
  }
  const unsigned char* alpha = colours->GetPointer(0) + (components - 1);
  const unsigned char* end = alpha + colours->GetNumberOfTuples() * components;
  bool shows = false;
  for (; alpha < end && !shows; alpha += components) shows = *alpha != 0;
  if (shows) {
    if (known != transparent_.end()) transparent_.erase(known);
    return false;
  }
  if (known != transparent_.end()) {
    known->time = time;
    known->drawn = true;
  } else {
    transparent_.push_back({colours, time, true});
  }
  return true;
}

bool vtkDirectBlendRenderer::translucentLayerIsOneImage() {
  // Arrays gone leave the list.
  transparent_.erase(std::remove_if(transparent_.begin(), transparent_.end(),
                                    [](const auto& entry) { return entry.colours == nullptr; }),
                     transparent_.end());
  silent_.clear();
  vtkImageSlice* translucent = nullptr;
  for (int i = 0; i < this->PropArrayCount; ++i) {
    vtkProp* prop = this->PropArray[i];
    if (!prop->HasTranslucentPolygonalGeometry()) continue;
    auto* image = vtkImageSlice::SafeDownCast(prop);
    if (image == nullptr) return false;
    bool drawnBefore = false;
    if (drawsNothing(image, drawnBefore)) {
      // The first frame with such an image still draws it: the software rasteriser's variants
      // for its texture's size and format come from that draw, and an image of the raster's
      // size shown later uses them.
      if (drawnBefore) silent_.push_back(prop);
      continue;
    }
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
    // Images that draw nothing stay out of the pass: the rasteriser would still sample each one's
    // whole texture over its area (a hidden region filling covers the raster) for no pixel.
    const int count = this->PropArrayCount;
    std::vector<vtkProp*> all;
    if (!silent_.empty()) {
      all.assign(this->PropArray, this->PropArray + count);
      const auto end = std::remove_if(this->PropArray, this->PropArray + count, [this](vtkProp* prop) {
        return std::find(silent_.begin(), silent_.end(), prop) != silent_.end();
      });
      this->PropArrayCount = static_cast<int>(end - this->PropArray);
    }
    vtkRenderer::DeviceRenderTranslucentPolygonalGeometry(fbo);
    if (!all.empty()) {
      std::copy(all.begin(), all.end(), this->PropArray);
      this->PropArrayCount = count;
    }
    // The overlays then draw without depth writes, as after the order-independent pass: the
    // same state, so the same shader variants and the same pixels.
    if (auto* window = vtkOpenGLRenderWindow::SafeDownCast(this->RenderWindow)) window->GetState()->vtkglDepthMask(0);
    return;
  }
  vtkOpenGLRenderer::DeviceRenderTranslucentPolygonalGeometry(fbo);
}
