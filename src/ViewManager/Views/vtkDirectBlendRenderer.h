#pragma once

#include <vtkWeakPointer.h>

#include <utility>
#include <vector>

#include "src/ViewManager/Views/vtkKeptGradientRenderer.h"

class vtkImageSlice;
class vtkUnsignedCharArray;

/// A renderer that blends a frame's only translucent layer, when that layer is one image, over
/// the opaque geometry directly (images whose colours are all fully transparent aside: they add
/// nothing). VTK's order-independent pass gives the same picture for a
/// single flat layer, but costs several full-view passes per frame (a depth copy, two float
/// targets cleared, a blended quad). Any other translucent set-up keeps that pass. Its gradient
/// background is drawn with kept objects (see vtkKeptGradientRenderer).
class vtkDirectBlendRenderer : public vtkKeptGradientRenderer {
public:
  static vtkDirectBlendRenderer* New();
  vtkTypeMacro(vtkDirectBlendRenderer, vtkKeptGradientRenderer);

  void DeviceRenderTranslucentPolygonalGeometry(vtkFrameBufferObjectBase* fbo = nullptr) override;

  /// Whether the last frame drew its translucent layer directly.
  bool lastFrameBlendedDirectly() const { return lastDirect_; }

protected:
  vtkDirectBlendRenderer() = default;
  ~vtkDirectBlendRenderer() override = default;

private:
  vtkDirectBlendRenderer(const vtkDirectBlendRenderer&) = delete;
  void operator=(const vtkDirectBlendRenderer&) = delete;

  // Colour arrays found all transparent, with their modification time then.
  using Transparent = std::vector<std::pair<vtkWeakPointer<vtkUnsignedCharArray>, vtkMTimeType>>;

  bool translucentLayerIsOneImage();
  bool drawsNothing(vtkImageSlice* image);

  Transparent transparent_;

  bool lastDirect_ = false;
};
