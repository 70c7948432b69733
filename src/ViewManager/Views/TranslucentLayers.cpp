/*
 * Changes a renderer's props for one frame and puts them back afterwards. beginFrame sorts the
 * visible translucent props into images that show something, images that show nothing and the
 * rest, and from that decides what to hide and what to force opaque. endFrame undoes this from
 * hidden_ and opaqueImage_, so it has to follow once the props are drawn. The results of the alpha
 * scans stay in empty_ between frames.
 */
#include "src/ViewManager/Views/TranslucentLayers.h"

#include <vtkDataArray.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkProp.h>
#include <vtkPropCollection.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

TranslucentLayers::TranslucentLayers() = default;

TranslucentLayers::~TranslucentLayers() { endFrame(); }

vtkImageActor* TranslucentLayers::opaqueImage() const { return opaqueImage_; }

bool TranslucentLayers::showsNothing(vtkImageActor* actor) {
  if (actor->GetOpacity() <= 0) return true;
  vtkImageData* input = actor->GetInput();
  if (input == nullptr) return false;
  auto* scalars = vtkUnsignedCharArray::SafeDownCast(input->GetPointData()->GetScalars());
  const int components = scalars == nullptr ? 0 : scalars->GetNumberOfComponents();
  // Two components are grey and alpha, four are RGBA; scalars of another type count as 0
  // components here and are not scanned.
  if (components != 2 && components != 4) return false;
  const vtkMTimeType time = input->GetMTime();
  // A changed image has a newer modification time, so its old result is passed over and the pixels
  // are scanned again.
  auto known = empty_.find(input);
  if (known != empty_.end() && known->second.first == time) return known->second.second;
  const unsigned char* values = scalars->GetPointer(0);
  const vtkIdType count = scalars->GetNumberOfTuples();
  bool nothing = true;
  // Alpha is the last component: pixel 2 of an RGBA image has it at 2 * 4 + 3 = 11. The scan ends
  // at the first alpha above 0.
  for (vtkIdType i = 0; i < count && nothing; ++i) nothing = values[i * components + components - 1] == 0;
  empty_[input] = {time, nothing};
  return nothing;
}

void TranslucentLayers::beginFrame(vtkRenderer* renderer) {
  // Images still hidden from an earlier frame would fail the visibility test below and drop out of
  // the count.
  endFrame();
  std::vector<vtkImageActor*> empty;
  vtkImageActor* shown = nullptr;
  int others = 0;
  std::unordered_map<vtkImageData*, std::pair<vtkMTimeType, bool>> seen;
  vtkPropCollection* props = renderer->GetViewProps();
  vtkCollectionSimpleIterator it;
  props->InitTraversal(it);
  while (vtkProp* prop = props->GetNextProp(it)) {
    if (prop->GetVisibility() == 0 || prop->HasTranslucentPolygonalGeometry() == 0) continue;
    auto* image = vtkImageActor::SafeDownCast(prop);
    if (image != nullptr) {
      const bool nothing = showsNothing(image);
      if (image->GetInput() != nullptr) {
        const auto known = empty_.find(image->GetInput());
        if (known != empty_.end()) seen.insert(*known);
      }
      if (nothing) {
        empty.push_back(image);
        continue;
      }
      // The first image that shows something is kept; a second one falls through to the others,
      // and the frame is then left alone.
      if (shown == nullptr) {
        shown = image;
        continue;
      }
    }
    ++others;
  }
  // Only the images of this frame stay known.
  empty_ = std::move(seen);
  if (others > 0 || (shown == nullptr && empty.empty())) return;
  // Without an image that shows something, an empty one takes its place: blending alpha 0
  // leaves every pixel as it is, and the frames before the first ion image prepare what its
  // frame draws.
  if (shown == nullptr) {
    shown = empty.front();
    empty.erase(empty.begin());
  }
  for (vtkImageActor* image : empty) {
    image->VisibilityOff();
    hidden_.emplace_back(image);
  }
  opaqueImage_ = shown;
  opaqueImage_->ForceOpaqueOn();
}

void TranslucentLayers::endFrame() {
  if (opaqueImage_) opaqueImage_->ForceOpaqueOff();
  opaqueImage_ = nullptr;
  for (const auto& prop : hidden_) prop->VisibilityOn();
  hidden_.clear();
}
