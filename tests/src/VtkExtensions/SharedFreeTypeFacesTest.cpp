#include "src/VtkExtensions/SharedFreeTypeFaces.h"

#include <vtkFreeTypeTools.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkStdString.h>
#include <vtkTextProperty.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Text tools of VTK's own, beside the process's: each key opens a face of its own.
struct OwnFacesTools : vtkFreeTypeTools {
  static OwnFacesTools* make() {
    auto* tools = new OwnFacesTools;
    tools->InitializeObjectBase();
    return tools;
  }
};

struct DrawnText {
  const char* name;
  const char* text;
  int size;
  bool bold;
  bool italic;
  double orientation;
  std::array<double, 3> colour;
  bool shadow;
};

// One font in many keys, sizes going up and down between them as a title's fit goes, and the
// views' other texts: every one a key of its own for the text tools.
const std::vector<DrawnText>& drawnTexts() {
  static const std::vector<DrawnText> texts{
      {"titleAtTwelve", "Intensity [arb. unit] 300.00 \xC2\xB1 0.25", 12, true, true, 0, {0.86, 0.86, 0.86}, true},
      {"titleAtTen", "Intensity [arb. unit] 300.00 \xC2\xB1 0.25", 10, true, true, 0, {0.86, 0.86, 0.86}, true},
      {"titleAtNine", "Intensity [arb. unit] 300.00 \xC2\xB1 0.25", 9, true, true, 0, {0.86, 0.86, 0.86}, true},
      {"titleAtTenAgain", "Intensity [arb. unit] 299.95 \xC2\xB1 0.25", 10, true, true, 0, {0.86, 0.86, 0.86}, true},
      {"kerningPairs", "AVAWAY To Ty LT", 18, false, false, 0, {1, 1, 1}, false},
      {"kerningPairsSmaller", "AVAWAY To Ty LT", 11, false, false, 0, {1, 1, 1}, false},
      {"tileLabel", "300.00 \xC2\xB1 0.25", 64, false, false, 0, {0.14, 0.52, 0.78}, false},
      {"tileLabelOtherColour", "300.00 \xC2\xB1 0.25", 64, false, false, 0, {1, 0, 0}, false},
      {"sliderLabel", "1.5e+04", 12, true, false, 0, {0.86, 0.86, 0.86}, true},
      {"twoLines", "500 \xC2\xB5m\nNo scale available", 12, false, false, 0, {1, 1, 1}, false},
      {"upright", "Intensity", 14, false, false, 90, {0, 0, 0}, false},
      {"slanted", "Intensity", 14, false, false, 30, {0, 0, 0}, false},
      {"uprightSmaller", "Intensity", 12, false, false, 90, {0, 0, 0}, false},
      {"italicAfterRotated", "m/z 300", 12, false, true, 0, {0, 0, 0}, false},
  };
  return texts;
}

vtkNew<vtkTextProperty> drawnTextProperty(const DrawnText& text) {
  vtkNew<vtkTextProperty> property;
  property->SetFontSize(text.size);
  property->SetBold(text.bold);
  property->SetItalic(text.italic);
  property->SetOrientation(text.orientation);
  property->SetColor(text.colour.data());
  property->SetShadow(text.shadow);
  return property;
}

// The RGBA picture of the text and its extent.
std::vector<unsigned char> drawnPicture(vtkFreeTypeTools& tools, const DrawnText& text) {
  auto property = drawnTextProperty(text);
  vtkNew<vtkImageData> image;
  int dims[2] = {0, 0};
  EXPECT_TRUE(tools.RenderString(property, vtkStdString(text.text), 72, image, dims)) << text.name;
  int extent[6];
  image->GetExtent(extent);
  std::vector<unsigned char> picture(extent, extent + 6);
  picture.insert(picture.end(), dims, dims + 2);
  const auto* pixels = static_cast<const unsigned char*>(image->GetScalarPointer());
  if (pixels != nullptr) picture.insert(picture.end(), pixels, pixels + 4 * image->GetNumberOfPoints());
  return picture;
}

}  // namespace

// Needs a process in which no text was measured yet: each test runs in its own.
TEST(SharedFreeTypeFaces, everyKeyOfAFontDrawsWhatAFaceOfItsOwnDrawsFromOneParse) {
  ASSERT_TRUE(SharedFreeTypeFaces::install());
  vtkFreeTypeTools* tools = vtkFreeTypeTools::GetInstance();
  OwnFacesTools* own = OwnFacesTools::make();
  // Twice through, so that every key meets its face after others moved it to their sizes.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& text : drawnTexts()) {
      const auto shared = drawnPicture(*tools, text);
      EXPECT_GT(shared.size(), 8u) << text.name;
      EXPECT_EQ(shared, drawnPicture(*own, text)) << text.name << ", pass " << pass;
    }
  }
  own->Delete();
  // Arial bold italic, regular, bold and italic; regular at 90 and at 30 degrees.
  EXPECT_EQ(SharedFreeTypeFaces::parsedFonts(), 6u);
  // The cache stands on the installed requester: a second call leaves it.
  EXPECT_FALSE(SharedFreeTypeFaces::install());
  EXPECT_EQ(SharedFreeTypeFaces::parsedFonts(), 6u);
}

TEST(SharedFreeTypeFaces, textToolsThatMeasuredBeforeKeepTheirOwnFaces) {
  vtkNew<vtkTextProperty> property;
  int box[4];
  ASSERT_TRUE(vtkFreeTypeTools::GetInstance()->GetBoundingBox(property, vtkStdString("0"), 72, box));
  EXPECT_FALSE(SharedFreeTypeFaces::install());
  EXPECT_EQ(SharedFreeTypeFaces::parsedFonts(), 0u);
}
