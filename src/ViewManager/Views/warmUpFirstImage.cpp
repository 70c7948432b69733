#include "src/ViewManager/Views/warmUpFirstImage.h"

#include <vtkCamera.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <vector>

#include "src/VtkExtensions/vtkScaleActor.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"

namespace {

using WarmUpProps = std::vector<vtkSmartPointer<vtkProp>>;

WarmUpProps warmUpViewProps(vtkRenderer* renderer) {
  std::vector<vtkSmartPointer<vtkProp>> props;
  vtkPropCollection* all = renderer->GetViewProps();
  vtkCollectionSimpleIterator it;
  all->InitTraversal(it);
  while (vtkProp* prop = all->GetNextProp(it)) props.emplace_back(prop);
  return props;
}

// Three by three RGBA pixels around the camera's focal point, some of them transparent as the
// pixels without a spot are: drawn as the translucent layer an ion image or a region's filling
// is. The software rasteriser draws textures whose sides are powers of two with variants of
// their own, and rasters seldom have such sides.
vtkSmartPointer<vtkImageData> warmUpSampleImage(vtkCamera* camera) {
  constexpr int side = 3;
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(side, side, 1);
  const double spacing = std::max(camera->GetParallelScale() / 8, 1e-3);
  const double* focal = camera->GetFocalPoint();
  image->SetSpacing(spacing, spacing, 1);
  image->SetOrigin(focal[0] - spacing, focal[1] - spacing, 0);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
  auto* pixels = static_cast<unsigned char*>(image->GetScalarPointer());
  const unsigned char values[16] = {0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
  for (int pixel = 0; pixel < side * side; ++pixel) {
    std::copy_n(values + pixel % 4 * 4, 4, pixels + pixel * 4);
  }
  return image;
}

// The renderer's props in the given order, each keeping its textures and buffers (removing a
// prop from a renderer releases them).
void warmUpSetProps(vtkRenderer* renderer, const WarmUpProps& props) {
  vtkPropCollection* all = renderer->GetViewProps();
  for (const auto& prop : warmUpViewProps(renderer)) prop->RemoveConsumer(renderer);
  all->RemoveAllItems();
  for (const auto& prop : props) renderer->AddViewProp(prop);
}

bool warmUpHas(const WarmUpProps& props, vtkProp* prop) {
  return std::find(props.begin(), props.end(), prop) != props.end();
}

}  // namespace

void warmUpFirstImage(vtkRenderer* renderer, vtkSlidableColorbar* colorbar) {
  vtkRenderWindow* window = renderer->GetRenderWindow();
  if (window == nullptr) return;
  const auto own = warmUpViewProps(renderer);
  // The view's own bar's parts are kept with their GL resources: theirs are the first image's.
  WarmUpProps ownColorbarParts;
  if (colorbar != nullptr) {
    for (vtkProp* part : colorbar->beginWarmUp(renderer)) ownColorbarParts.emplace_back(part);
  }

  // The view's own scale bar draws its labels and bar as it will over an image, and keeps what
  // they made; a sample stands in only for a hidden one.
  vtkScaleActor* ownScaleBar = nullptr;
  for (const auto& prop : own) {
    auto* candidate = vtkScaleActor::SafeDownCast(prop);
    if (candidate != nullptr && candidate->GetVisibility() != 0) {
      ownScaleBar = candidate;
      break;
    }
  }
  const bool ownScaleBarHadImage = ownScaleBar != nullptr && ownScaleBar->GetHasImage();
  if (ownScaleBar != nullptr) ownScaleBar->SetHasImage(true);

  vtkNew<vtkImageActor> image;
  image->SetInputData(warmUpSampleImage(renderer->GetActiveCamera()));
  image->SetInterpolate(false);
  renderer->AddViewProp(image);
  vtkSmartPointer<vtkScaleActor> scaleBar;
  if (ownScaleBar == nullptr) {
    scaleBar = vtkSmartPointer<vtkScaleActor>::New();
    scaleBar->SetHasImage(true);
    scaleBar->SetBottomOffset(32);
    renderer->AddViewProp(scaleBar);
  }
  vtkSlidableColorbar sampleColorbar;
  sampleColorbar.showSample(renderer);
  // The view's own bar, shown, draws where the sample's would: the sample's sliders and button
  // follow it as they follow their own bar.
  const bool ownBarDraws = colorbar != nullptr && renderer->HasViewProp(colorbar->getScalarBar()) &&
                           colorbar->getScalarBar()->GetVisibility() != 0;

  // Each sample where its like is drawn in the view's frames (the software rasteriser's
  // variants follow the GL state the draws before leave): the image first, the colour bar's
  // parts after the view's own bar, the scale bar before the view's own.
  WarmUpProps colorbarParts;
  for (const auto& prop : warmUpViewProps(renderer)) {
    if (warmUpHas(own, prop) || prop == image.Get() || prop == scaleBar.Get()) continue;
    if (ownBarDraws && prop == sampleColorbar.getScalarBar()) continue;
    colorbarParts.push_back(prop);
  }
  // The view's own sliders and button right after their samples, in the GL state those leave:
  // drawn before them, they made the software rasteriser build variants no later frame uses.
  colorbarParts.insert(colorbarParts.end(), ownColorbarParts.begin(), ownColorbarParts.end());
  WarmUpProps order{image.Get()};
  bool colorbarPlaced = false;
  bool scaleBarPlaced = ownScaleBar != nullptr;
  for (const auto& prop : own) {
    if (!scaleBarPlaced && vtkScaleActor::SafeDownCast(prop)) {
      order.emplace_back(scaleBar.Get());
      scaleBarPlaced = true;
    }
    order.push_back(prop);
    if (!colorbarPlaced && prop->IsA("vtkScalarBarActor")) {
      order.insert(order.end(), colorbarParts.begin(), colorbarParts.end());
      colorbarPlaced = true;
    }
  }
  if (!colorbarPlaced) order.insert(order.end(), colorbarParts.begin(), colorbarParts.end());
  if (!scaleBarPlaced) order.emplace_back(scaleBar.Get());
  warmUpSetProps(renderer, order);

  // The samples in a frame of the view's own, then the view's frame without them before the
  // window shows either.
  window->Render();
  warmUpSetProps(renderer, own);
  if (ownScaleBar != nullptr) ownScaleBar->SetHasImage(ownScaleBarHadImage);
  for (const auto& prop : order) {
    if (!warmUpHas(own, prop) && !warmUpHas(ownColorbarParts, prop)) prop->ReleaseGraphicsResources(window);
  }
  if (colorbar != nullptr) colorbar->endWarmUp();
  window->Render();
}
