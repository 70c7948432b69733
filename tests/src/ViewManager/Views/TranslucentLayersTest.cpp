/*
 * Puts image actors into a renderer without a window, calls beginFrame() and endFrame() of
 * TranslucentLayers around the checks and compares each actor's opacity and visibility flags. If
 * at most one of the translucent images shows anything, one is drawn opaque and the other, fully
 * transparent ones are hidden. The changes last for one frame, so endFrame() has to undo them
 * before the next beginFrame().
 */
#include "src/ViewManager/Views/TranslucentLayers.h"

#include <gtest/gtest.h>

#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <string>
#include <vector>

namespace {

// A 2 × 2 colour image whose alphas are all `alpha`, with `components` components (3: no alpha).
vtkSmartPointer<vtkImageActor> translucentLayersImage(int components, unsigned char alpha) {
  vtkNew<vtkImageData> image;
  image->SetDimensions(2, 2, 1);
  image->AllocateScalars(VTK_UNSIGNED_CHAR, components);
  auto* values = static_cast<unsigned char*>(image->GetScalarPointer());
  // Value i belongs to component i % components. With four components, bytes 3, 7, 11 and 15 are
  // the alphas and the rest are 200; with three, all twelve bytes are 200 and `alpha` has no
  // effect.
  for (int i = 0; i < 4 * components; ++i) values[i] = (i % components == components - 1 && components != 3) ? alpha : 200;
  auto actor = vtkSmartPointer<vtkImageActor>::New();
  actor->SetInputData(image);
  return actor;
}

struct TranslucentLayersCase {
  const char* name;
  std::vector<int> layers;  // per image actor: its alpha, or -1 for an image without alpha
  int opaque;               // the layer drawn with the opaque geometry, or -1
  std::vector<int> hidden;  // the layers left out of the frame
};

class TranslucentLayersRoad : public testing::TestWithParam<TranslucentLayersCase> {};

TEST_P(TranslucentLayersRoad, ASingleShownTranslucentImageIsDrawnOpaqueForOneFrame) {
  vtkNew<vtkRenderer> renderer;
  std::vector<vtkSmartPointer<vtkImageActor>> actors;
  for (const int alpha : GetParam().layers) {
    // A negative entry becomes an image of three components, which has no alpha channel at all,
    // unlike one whose alphas are all 255.
    actors.push_back(alpha < 0 ? translucentLayersImage(3, 0) : translucentLayersImage(4, static_cast<unsigned char>(alpha)));
    renderer->AddViewProp(actors.back());
  }
  TranslucentLayers layers;
  layers.beginFrame(renderer);
  for (std::size_t i = 0; i < actors.size(); ++i) {
    const bool opaque = static_cast<int>(i) == GetParam().opaque;
    EXPECT_EQ(actors[i]->GetForceOpaque(), opaque) << i;
    EXPECT_EQ(layers.opaqueImage() == actors[i].Get(), opaque) << i;
    // Looks the index up in the list of hidden layers, so a layer that is not listed has to stay
    // visible.
    bool hidden = false;
    for (const int h : GetParam().hidden) hidden = hidden || h == static_cast<int>(i);
    EXPECT_EQ(actors[i]->GetVisibility() == 0, hidden) << i;
  }
  // Whatever the case, all actors must be back to visible and not forced opaque, and no opaque
  // image may be remembered.
  layers.endFrame();
  for (const auto& actor : actors) {
    EXPECT_FALSE(actor->GetForceOpaque());
    EXPECT_TRUE(actor->GetVisibility());
  }
  EXPECT_EQ(layers.opaqueImage(), nullptr);
}

// An alpha of 1 already counts as shown. With {255, 0, 128} two layers show something, so nothing
// changes and even the empty one stays visible. With {0, 0} the first is drawn opaque and the
// second hidden.
INSTANTIATE_TEST_SUITE_P(
    Frames, TranslucentLayersRoad,
    testing::Values(TranslucentLayersCase{"oneImage", {255}, 0, {}},
                    TranslucentLayersCase{"oneHalfTransparentImage", {128}, 0, {}},
                    TranslucentLayersCase{"anEmptyLayerOverTheImage", {255, 0}, 0, {1}},
                    TranslucentLayersCase{"anOpaqueImageUnderIt", {-1, 255}, 1, {}},
                    TranslucentLayersCase{"twoShownLayers", {255, 1}, -1, {}},
                    TranslucentLayersCase{"twoShownLayersAndAnEmptyOne", {255, 0, 128}, -1, {}},
                    TranslucentLayersCase{"onlyEmptyLayers", {0, 0}, 0, {1}},
                    TranslucentLayersCase{"onlyOpaqueImages", {-1, -1}, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A layer that was empty and shows something now counts again: the same image data, changed.
TEST(TranslucentLayers, AnEmptyLayerThatIsFilledCountsAgain) {
  vtkNew<vtkRenderer> renderer;
  const auto image = translucentLayersImage(4, 255);
  const auto layer = translucentLayersImage(4, 0);
  renderer->AddViewProp(image);
  renderer->AddViewProp(layer);
  TranslucentLayers layers;
  layers.beginFrame(renderer);
  EXPECT_EQ(layers.opaqueImage(), image.Get());
  layers.endFrame();
  // Byte 3 is the alpha of the first pixel. One pixel that is not fully transparent is enough for
  // the layer to count.
  static_cast<unsigned char*>(layer->GetInput()->GetScalarPointer())[3] = 10;
  // A write through the raw pointer leaves the modification time as it was. Modified() raises it,
  // so the change can be noticed.
  layer->GetInput()->Modified();
  layers.beginFrame(renderer);
  EXPECT_EQ(layers.opaqueImage(), nullptr);
  EXPECT_TRUE(layer->GetVisibility());
  layers.endFrame();
}

}  // namespace
