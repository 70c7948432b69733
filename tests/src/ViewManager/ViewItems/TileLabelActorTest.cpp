#include <vtkNew.h>
#include <vtkTextActor3D.h>
#include <vtkTextProperty.h>

#include <gtest/gtest.h>

#include <string>

#include "src/ViewManager/ViewItems/TileLabelActor.h"
#include "src/VtkExtensions/FreeTypeGlyphCache.h"

namespace {

struct TileLabelActorCase {
  const char* text;
  int fontSize;
  double scale;
  double origin[3];
  double position[3];
};

// The tile view lays out its tiles by these bounds: they must be VTK's own to the last bit.
TEST(TileLabelActor, HasTheBoundsOfVtksTextActorWithoutRenderingTheText) {
  const TileLabelActorCase cases[] = {
      {"157.060 ± 0.0050 Da", 64, 1.0, {0, 0, 0}, {0, 0, 0}},
      {"300.000 ± 0.0050 Da", 64, 0.0173, {-12.5, 72, 0}, {3.25, -40.125, 0}},
      {"[1.2345, 6.789] ; 1000.000 ± 25 ppm", 64, 0.3333333, {-0.7, 72, 0}, {-1e4, 2e4, 0.5}},
      {"gypq|", 12, 2.5, {1, 2, 3}, {4, 5, 6}},
      {"m/z", 64, 1e-5, {0, 72, 0}, {0.1, 0.2, 0.3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    vtkNew<vtkTextActor3D> reference;
    vtkNew<TileLabelActor> label;
    for (vtkTextActor3D* actor : {static_cast<vtkTextActor3D*>(reference), static_cast<vtkTextActor3D*>(label)}) {
      actor->GetTextProperty()->SetFontSize(c.fontSize);
      actor->SetInput(c.text);
    }
    // Measured once unscaled, then moved, as the tile label is.
    const double* first = reference->GetBounds();
    const double* own = label->GetBounds();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(own[i], first[i]) << "unscaled, bound " << i;
    for (vtkTextActor3D* actor : {static_cast<vtkTextActor3D*>(reference), static_cast<vtkTextActor3D*>(label)}) {
      actor->SetScale(c.scale);
      actor->SetOrigin(c.origin[0], c.origin[1], c.origin[2]);
      actor->SetPosition(c.position[0], c.position[1], c.position[2]);
    }
    const double* expected = reference->GetBounds();
    const double* moved = label->GetBounds();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(moved[i], expected[i]) << "moved, bound " << i;
  }
}

TEST(TileLabelActor, FollowsANewTextAndANewFontSize) {
  vtkNew<vtkTextActor3D> reference;
  vtkNew<TileLabelActor> label;
  const auto same = [&] {
    const double* expected = reference->GetBounds();
    const double* own = label->GetBounds();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(own[i], expected[i]) << "bound " << i;
  };
  for (vtkTextActor3D* actor : {static_cast<vtkTextActor3D*>(reference), static_cast<vtkTextActor3D*>(label)}) {
    actor->SetInput("1");
  }
  same();
  for (vtkTextActor3D* actor : {static_cast<vtkTextActor3D*>(reference), static_cast<vtkTextActor3D*>(label)}) {
    actor->SetInput("1000.000 ± 0.0050 Da");
  }
  same();
  for (vtkTextActor3D* actor : {static_cast<vtkTextActor3D*>(reference), static_cast<vtkTextActor3D*>(label)}) {
    actor->GetTextProperty()->SetFontSize(40);
  }
  same();
}

// Needs a process in which no text was measured yet: each test runs in its own.
TEST(TileLabelActor, APreparedFontLeavesAFirstTextOnlyItsOwnGlyphsToLoad) {
  ASSERT_TRUE(FreeTypeGlyphCache::prepare());  // counts what FreeType allocates
  vtkNew<TileLabelActor> label;
  label->GetTextProperty()->SetFontSize(64);
  label->prepareFont();
  const std::size_t prepared = FreeTypeGlyphCache::allocations();
  EXPECT_GT(prepared, 0u);
  // Blanks and the glyphs every line height is measured by: nothing is left to load.
  label->SetInput("y g_ /7 fA");
  const double* bounds = label->GetBounds();
  EXPECT_GT(bounds[1], bounds[0]);
  EXPECT_EQ(FreeTypeGlyphCache::allocations(), prepared);
  // A text of other glyphs loads those.
  label->SetInput("300.000 m/z");
  label->GetBounds();
  EXPECT_GT(FreeTypeGlyphCache::allocations(), prepared);
}

}  // namespace
