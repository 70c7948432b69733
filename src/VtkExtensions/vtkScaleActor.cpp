/*
 * Draws a scale bar at an offset from a viewport's bottom: four quads in alternating greys, five
 * fraction labels beneath and the length as a title above. The opaque pass measures the world
 * length that a third of the viewport's width spans, rounds it down to a round number, places bar
 * and texts to match, then draws them. The overlay pass draws from the state left by that build,
 * so the opaque pass has to come first. The bar length and the image flag decide, in building and
 * drawing alike, whether bar and labels appear or the title alone says that there is no scale.
 */
#include "src/VtkExtensions/vtkScaleActor.h"

#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCoordinate.h>
#include <vtkObjectFactory.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>
#include <vtkUnsignedCharArray.h>
#include <vtkViewport.h>

#include <cmath>
#include <locale>
#include <sstream>

vtkStandardNewMacro(vtkScaleActor);

namespace {

// Index of the title among the six text mappers and actors; 0 to 4 are the labels, from left to
// right.
constexpr int scaleActorTitle = 5;
const char* const scaleActorLabels[5] = {"0", "1/4", "1/2", "3/4", "1"};

vtkSmartPointer<vtkTextProperty> scaleActorProperty(int size, bool bold, int vertical) {
  auto property = vtkSmartPointer<vtkTextProperty>::New();
  property->SetJustificationToCentered();
  property->SetVerticalJustification(vertical);
  property->SetBold(bold);
  property->SetItalic(false);
  property->SetShadow(true);
  property->SetFontFamilyToArial();
  property->SetFontSize(size);
  return property;
}

// The length in the largest unit that keeps a whole number of micrometres, µm, mm, cm or m;
// numbers in the "." form whatever the process locale.
std::string scaleActorTitleText(unsigned long length) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  if (length < 1000) {
    // The escapes are the UTF-8 bytes of the micro sign. The m ends the second escape because it
    // is no hex digit; a letter from a to f there would be read into it.
    text << length << "\xC2\xB5m";
  } else if (length < 10000) {
    // The stream drops trailing zeros: 2000 gives 2mm, 2500 gives 2.5mm.
    text << static_cast<double>(length) / 1000 << "mm";
  } else if (length < 1000000) {
    text << static_cast<double>(length) / 10000 << "cm";
  } else {
    text << static_cast<double>(length) / 1000000 << "m";
  }
  return text.str();
}

double scaleActorDistance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

vtkScaleActor::vtkScaleActor()
    : barData_(vtkSmartPointer<vtkPolyData>::New()),
      barPoints_(vtkSmartPointer<vtkPoints>::New()),
      barMapper_(vtkSmartPointer<vtkPolyDataMapper2D>::New()),
      barActor_(vtkSmartPointer<vtkActor2D>::New()),
      titleProperty_(scaleActorProperty(14, true, VTK_TEXT_BOTTOM)),
      labelProperty_(scaleActorProperty(12, false, VTK_TEXT_TOP)),
      coordinate_(vtkSmartPointer<vtkCoordinate>::New()) {
  coordinate_->SetCoordinateSystemToDisplay();
  barPoints_->SetNumberOfPoints(10);
  for (vtkIdType i = 0; i < 10; ++i) barPoints_->SetPoint(i, 0, 0, 0);
  auto quads = vtkSmartPointer<vtkCellArray>::New();
  auto colours = vtkSmartPointer<vtkUnsignedCharArray>::New();
  colours->SetNumberOfComponents(3);
  for (vtkIdType k = 0; k < 4; ++k) {
    // Points 0 to 4 are the lower edge and 5 to 9 the upper, so quad 1 runs round points 1, 2, 7
    // and 6. Neighbouring quads share two points.
    const vtkIdType ids[4] = {k, k + 1, k + 6, k + 5};
    quads->InsertNextCell(4, ids);
    // Dark, light, dark, light from left to right.
    const unsigned char grey = k % 2 == 0 ? 50 : 200;
    colours->InsertNextTuple3(grey, grey, grey);
  }
  barData_->SetPoints(barPoints_);
  barData_->SetPolys(quads);
  barData_->GetCellData()->SetScalars(colours);
  barMapper_->SetInputData(barData_);
  barActor_->SetMapper(barMapper_);
  for (int i = 0; i < 6; ++i) {
    textMappers_[i] = vtkSmartPointer<vtkTextMapper>::New();
    // The five labels share one property, so a change through its getter reaches them all.
    textMappers_[i]->SetTextProperty(i == scaleActorTitle ? titleProperty_ : labelProperty_);
    if (i < scaleActorTitle) textMappers_[i]->SetInput(scaleActorLabels[i]);
    textActors_[i] = vtkSmartPointer<vtkActor2D>::New();
    textActors_[i]->SetMapper(textMappers_[i]);
  }
}

vtkScaleActor::~vtkScaleActor() = default;

void vtkScaleActor::PrintSelf(ostream& os, vtkIndent indent) {
  Superclass::PrintSelf(os, indent);
  os << indent << "Legend Visibility: " << (legendVisibility_ ? "On" : "Off") << "\n";
  os << indent << "Legend Title Property: ";
  if (titleProperty_) {
    os << titleProperty_ << "\n";
  } else {
    os << "(none)\n";
  }
  os << indent << "Legend Label Property: ";
  if (labelProperty_) {
    os << labelProperty_ << "\n";
  } else {
    os << "(none)\n";
  }
}

void vtkScaleActor::SetBottomOffset(int offset) {
  if (offset == bottomOffset_) return;
  bottomOffset_ = offset;
  Modified();
}

void vtkScaleActor::SetLegendVisibility(int visibility) {
  if (visibility == legendVisibility_) return;
  legendVisibility_ = visibility;
  Modified();
}

int vtkScaleActor::GetLegendVisibility() { return legendVisibility_; }

void vtkScaleActor::LegendVisibilityOn() { SetLegendVisibility(1); }

void vtkScaleActor::LegendVisibilityOff() { SetLegendVisibility(0); }

vtkTextProperty* vtkScaleActor::GetLegendTitleProperty() { return titleProperty_; }

vtkTextProperty* vtkScaleActor::GetLegendLabelProperty() { return labelProperty_; }

std::string vtkScaleActor::GetTitle() const {
  const char* title = textMappers_[scaleActorTitle]->GetInput();
  return title == nullptr ? std::string() : std::string(title);
}

// Runs at every opaque pass without comparing modification times, as a camera move changes the
// measured length without modifying this actor. While hidden, the last length and title stay as
// they were.
void vtkScaleActor::BuildRepresentation(vtkViewport* viewport) {
  if (legendVisibility_ == 0) {
    buildTime_.Modified();
    return;
  }
  const double w = viewport->GetSize()[0];
  double a[3];
  double b[3];
  double m[3];
  const auto world = [&](double x, double* out) {
    coordinate_->SetValue(x, 20, 0);
    const double* value = coordinate_->GetComputedWorldValue(viewport);
    // Copied out because the coordinate returns its own buffer, which the next call overwrites.
    for (int i = 0; i < 3; ++i) out[i] = value[i];
  };
  world(0.33333 * w, a);
  world(0.66667 * w, b);
  world(0.5 * w, m);
  const double d = scaleActorDistance(a, b);
  const double e = scaleActorDistance(a, m);
  // The step is the power of ten at or below d - e, about half the measured length. With d = 3470
  // and e = 1735 the difference is 1735, the step 1000 and the bar length 3000. Below 10 the step
  // is 1, which also keeps zero and negative differences away from the logarithm.
  const auto step =
      d - e < 10 ? 1UL : static_cast<unsigned long>(std::pow(10.0, std::trunc(std::log10(d - e))));
  barLength_ = static_cast<unsigned long>(d) / step * step;

  const double x0 = 0.33 * w;
  // The bar shrinks by the share lost in rounding: 3000 of 3470 leaves about 86% of x0, a quarter
  // of that for each quad. A zero distance gives a bar of no width instead of a division by zero.
  const double quarter = d > 0 ? static_cast<double>(barLength_) / d * (0.25 * x0) : 0.0;
  // Unchanged corners keep the bar's buffer: a new upload in the middle of a frame makes Mesa's
  // software rasteriser finish everything drawn before it first.
  bool moved = false;
  for (int k = 0; k < 10; ++k) {
    const double corner[3] = {x0 + (k % 5) * quarter, static_cast<double>(bottomOffset_ + (k < 5 ? 0 : 10)), 0};
    // The points hold floats: compare what they would hold.
    double now[3];
    barPoints_->GetPoint(k, now);
    const auto same = [&](int i) { return now[i] == static_cast<double>(static_cast<float>(corner[i])); };
    if (same(0) && same(1) && same(2)) continue;
    barPoints_->SetPoint(k, corner);
    moved = true;
  }
  if (moved) barPoints_->Modified();

  auto* title = textActors_[scaleActorTitle].Get();
  if (barLength_ != 0 && hasImage_) {
    textMappers_[scaleActorTitle]->SetInput(scaleActorTitleText(barLength_).c_str());
    // The bar is 10 pixels high, so the bottom-justified title stands 2 pixels above it, centred
    // on its middle.
    title->SetPosition(x0 + 2 * quarter, bottomOffset_ + 12);
  } else {
    textMappers_[scaleActorTitle]->SetInput("No scale available");
    title->SetPosition(0.5 * w, bottomOffset_ + 12);
  }
  for (int k = 0; k < 5; ++k) textActors_[k]->SetPosition(x0 + k * quarter, bottomOffset_ - 1);
  buildTime_.Modified();
}

int vtkScaleActor::Render(vtkViewport* viewport, bool overlay) {
  if (legendVisibility_ == 0) return 0;
  const auto draw = [&](vtkActor2D* actor) {
    return overlay ? actor->RenderOverlay(viewport) : actor->RenderOpaqueGeometry(viewport);
  };
  // The texts first: none of them covers the bar, and the bar then follows a text in every
  // frame. llvmpipe compiles a variant of the bar's colour program for the texture state the
  // draw before it leaves; following the colour bar's texts in a frame with an ion image and the
  // image itself in the frames before, it needed a second one at a process's first ion image.
  int rendered = draw(textActors_[scaleActorTitle]);
  // Has to stay the condition that chose the title in the build, or a bar could appear under the
  // text saying there is no scale.
  if (barLength_ != 0 && hasImage_) {
    for (int k = 0; k < 5; ++k) rendered += draw(textActors_[k]);
    rendered += draw(barActor_);
  }
  return rendered;
}

int vtkScaleActor::RenderOpaqueGeometry(vtkViewport* viewport) {
  BuildRepresentation(viewport);
  return Render(viewport, false);
}

int vtkScaleActor::RenderOverlay(vtkViewport* viewport) { return Render(viewport, true); }

void vtkScaleActor::ReleaseGraphicsResources(vtkWindow* window) {
  barActor_->ReleaseGraphicsResources(window);
  for (const auto& actor : textActors_) actor->ReleaseGraphicsResources(window);
}
