#pragma once

#include <vtkWeakPointer.h>

#include <vector>

#include "src/VtkExtensions/vtkKeptGradientRenderer.h"

class vtkImageSlice;
class vtkProp;
class vtkUnsignedCharArray;

/// A renderer that blends a frame's only translucent layer, when that layer is one image, over
/// the opaque geometry directly (images whose colours are all fully transparent aside: they add
/// nothing). VTK's order-independent pass gives the same picture for a
/// single flat layer, but costs several full-view passes per frame (a depth copy, two float
/// targets cleared, a blended quad). Any other translucent set-up keeps that pass. Its gradient
/// background is drawn with kept objects (see vtkKeptGradientRenderer). Such a frame leaves the
/// all-transparent images out once a frame has drawn them.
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

  // Colour arrays found all transparent, with their modification time then, and whether a
  // frame has drawn them since.
  struct TransparentColours {
    vtkWeakPointer<vtkUnsignedCharArray> colours;
    vtkMTimeType time;
    bool drawn;
  };

  bool translucentLayerIsOneImage();
  bool drawsNothing(vtkImageSlice* image, bool& drawnBefore);

  std::vector<TransparentColours> transparent_;
  // The images of this frame's translucent layer that it leaves out.
  std::vector<vtkProp*> silent_;

  bool lastDirect_ = false;
};
