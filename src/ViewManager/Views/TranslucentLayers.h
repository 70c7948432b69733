#pragma once

#include <vtkSmartPointer.h>
#include <vtkType.h>  // for vtkMTimeType

#include <unordered_map>
#include <utility>
#include <vector>

class vtkImageActor;
class vtkImageData;
class vtkProp;
class vtkRenderer;

/// Spares a frame the order-independent pass of translucent geometry where it would show what
/// plain blending shows: when a single translucent image shows anything at all (or, without
/// one, an image that shows nothing), it is drawn with the opaque geometry, blended over what
/// lies under it, and the other translucent images that show nothing (every alpha 0) are left
/// out of that frame. With two or more translucent layers that show something, or another
/// translucent prop, the frame is left as it is.
class TranslucentLayers {
public:
  TranslucentLayers();
  ~TranslucentLayers();
  TranslucentLayers(const TranslucentLayers&) = delete;
  TranslucentLayers& operator=(const TranslucentLayers&) = delete;

  /// Before the renderer draws its props.
  void beginFrame(vtkRenderer* renderer);
  /// After it drew them: what beginFrame changed goes back.
  void endFrame();
  /// The image drawn with the opaque geometry in the frame under way, or null.
  vtkImageActor* opaqueImage() const;

private:
  bool showsNothing(vtkImageActor* actor);

  vtkSmartPointer<vtkImageActor> opaqueImage_;
  std::vector<vtkSmartPointer<vtkProp>> hidden_;
  // Per colour image, its modification time and whether all its alphas are 0.
  std::unordered_map<vtkImageData*, std::pair<vtkMTimeType, bool>> empty_;
};
