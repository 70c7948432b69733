#include "src/VtkExtensions/vtkOwnSliderRepresentation2D.h"

#include <vtkActor2D.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCoordinate.h>
#include <vtkObjectFactory.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindow.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// The byte a draw in one flat colour writes for a colour channel: the channel as a float, scaled
// to 255 and rounded. None where that lies within a hair of half-way, as GL's rounding there is
// its own.
std::optional<unsigned char> ownSliderRepresentationByte(double channel) {
  const double scaled = static_cast<double>(static_cast<float>(channel)) * 255.0;
  if (!(scaled >= 0.0 && scaled <= 255.0) || std::abs(scaled - std::floor(scaled) - 0.5) < 1e-3) return std::nullopt;
  return static_cast<unsigned char>(std::lround(scaled));
}

}  // namespace

vtkOwnSliderRepresentation2D* vtkOwnSliderRepresentation2D::New() {
  auto* result = new vtkOwnSliderRepresentation2D;
  result->InitializeObjectBase();
  return result;
}

vtkOwnSliderRepresentation2D::vtkOwnSliderRepresentation2D() {
  // The marker is a triangle over points 8, 9 and 10 instead of the base's quadrilateral.
  SliderCells->Reset();
  SliderCells->AllocateEstimate(1, 3);
  SliderCells->InsertNextCell(3);
  SliderCells->InsertCellPoint(8);
  SliderCells->InsertCellPoint(9);
  SliderCells->InsertCellPoint(10);
}

vtkOwnSliderRepresentation2D::~vtkOwnSliderRepresentation2D() = default;

std::string vtkOwnSliderRepresentation2D::GetLabelText() const {
  const char* text = LabelMapper->GetInput();
  return text == nullptr ? std::string() : std::string(text);
}

void vtkOwnSliderRepresentation2D::SetRange(double minimum, double maximum) {
  if (!(minimum < maximum)) {
    SetMinimumValue(minimum);
    SetMaximumValue(maximum);
    return;
  }
  if (minimum == MinimumValue && maximum == MaximumValue) return;
  MinimumValue = minimum;
  MaximumValue = maximum;
  Value = std::clamp(Value, minimum, maximum);
  CurrentT = (Value - minimum) / (maximum - minimum);
  Modified();
}

// Drawn as its cell's colour, the marker shares the GL program of the colour bar's cells; in its
// property's flat colour it needs a program of its own, built and first drawn anew in every window
// (about 1 ms on llvmpipe at each new window's first image). A colour whose bytes are those the
// flat draw writes is given so; any other (a half-way byte, a marker not opaque) keeps the flat
// draw, so the pixels are the same either way.
void vtkOwnSliderRepresentation2D::updateMarkerColour() {
  vtkProperty2D* property = SliderActor->GetProperty();
  const double* colour = property->GetColor();
  std::array<unsigned char, 4> bytes{0, 0, 0, 255};
  bool exact = property->GetOpacity() == 1.0;
  for (int c = 0; c < 3 && exact; ++c) {
    const auto byte = ownSliderRepresentationByte(colour[c]);
    exact = byte.has_value();
    if (exact) bytes[c] = *byte;
  }
  vtkCellData* cells = Slider->GetCellData();
  auto* colours = vtkUnsignedCharArray::SafeDownCast(cells->GetScalars());
  if (!exact) {
    if (colours != nullptr) {
      cells->SetScalars(nullptr);
      Slider->Modified();
    }
    return;
  }
  if (colours == nullptr) {
    auto created = vtkSmartPointer<vtkUnsignedCharArray>::New();
    created->SetNumberOfComponents(4);
    created->SetNumberOfTuples(1);
    created->SetTypedTuple(0, bytes.data());
    cells->SetScalars(created);
    Slider->Modified();
    return;
  }
  unsigned char* held = colours->GetPointer(0);
  if (std::equal(bytes.begin(), bytes.end(), held)) return;
  colours->SetTypedTuple(0, bytes.data());
  colours->Modified();
  Slider->Modified();
}

int vtkOwnSliderRepresentation2D::renderParts(vtkViewport* viewport, int (vtkActor2D::*pass)(vtkViewport*)) {
  BuildRepresentation();
  updateMarkerColour();
  const char* title = TitleMapper->GetInput();
  // The base's order: tube, marker, end caps, label, title.
  const std::array<vtkActor2D*, 5> parts{TubeWidth > 0 ? TubeActor : nullptr, SliderActor,
                                         EndCapLength > 0 ? CapActor : nullptr, LabelActor,
                                         title != nullptr && title[0] != '\0' ? TitleActor : nullptr};
  int count = 0;
  for (vtkActor2D* part : parts)
    if (part != nullptr) count += (part->*pass)(viewport);
  return count;
}

int vtkOwnSliderRepresentation2D::RenderOpaqueGeometry(vtkViewport* viewport) {
  return renderParts(viewport, &vtkActor2D::RenderOpaqueGeometry);
}

int vtkOwnSliderRepresentation2D::RenderOverlay(vtkViewport* viewport) {
  return renderParts(viewport, &vtkActor2D::RenderOverlay);
}

void vtkOwnSliderRepresentation2D::StartWidgetInteraction(double eventPos[2]) {
  // The base reads the first cell of the transformed marker, tube and caps; a part left out of
  // every render never ran its transform, and reading a cell of its empty output crashed.
  BuildRepresentation();
  SliderXForm->Update();
  TubeXForm->Update();
  CapXForm->Update();
  Superclass::StartWidgetInteraction(eventPos);
}

void vtkOwnSliderRepresentation2D::BuildRepresentation() {
  if (!Renderer || Renderer->GetVTKWindow() == nullptr) return;
  if (GetMTime() <= BuildTime && Renderer->GetVTKWindow()->GetMTime() <= BuildTime) return;
  const int* size = Renderer->GetSize();
  if (size[0] == 0 || size[1] == 0) return;
  const double width = size[0];
  const double height = size[1];

  const double* p1 = Point1Coordinate->GetComputedDoubleDisplayValue(Renderer);
  const double p1x = p1[0];
  const double p1y = p1[1];
  const double* p2 = Point2Coordinate->GetComputedDoubleDisplayValue(Renderer);
  const double p2x = p2[0];
  const double p2y = p2[1];
  double length = std::sqrt((p2x - p1x) * (p2x - p1x) + (p2y - p1y) * (p2y - p1y));
  if (length == 0) length = 1;
  X = length / width / 2.0;
  const double theta = std::atan2(p2y - p1y, p2x - p1x);
  const double range = MaximumValue - MinimumValue;
  const double t = range == 0 ? 0.0 : (Value - MinimumValue) / range;

  const double ecl = EndCapLength;
  const double ecw = EndCapWidth;
  const double tw = TubeWidth;
  const double sl = SliderLength;
  const double sw = SliderWidth;

  const char* titleText = TitleMapper->GetInput();
  const std::array<double, 17> from{width, height, p1x, p1y, p2x, p2y, t, ecl, ecw, tw, sl, sw,
                                    invertedMarker_ ? 1.0 : 0.0, ShowSliderLabel ? 1.0 : 0.0, LabelHeight,
                                    TitleHeight,
                                    static_cast<double>(std::max(LabelProperty->GetMTime(), TitleProperty->GetMTime()))};
  const std::string title = titleText == nullptr ? std::string() : std::string(titleText);
  if (built_ && from == builtFrom_ && title == builtTitle_) {
    BuildTime.Modified();
    return;
  }

  // The slider's own frame: x along it, y across it.
  Points->SetPoint(0, -X - ecl, -ecw, 0);
  Points->SetPoint(1, -X, -ecw, 0);
  Points->SetPoint(2, -X, 0, 0);
  Points->SetPoint(3, -X - ecl, 0, 0);
  Points->SetPoint(4, -X, -tw, 0);
  Points->SetPoint(5, X - ecl, -tw, 0);
  Points->SetPoint(6, X - ecl, 0, 0);
  Points->SetPoint(7, -X, 0, 0);
  const double a = -X + t * (2 * X - 2 * ecl - sl / 2);
  const double b = a + sl;
  if (invertedMarker_) {
    Points->SetPoint(8, a, 0, 0);
    Points->SetPoint(9, b, 0, 0);
    Points->SetPoint(10, a + sl / 2, -sw, 0);
  } else {
    Points->SetPoint(8, a, -sw, 0);
    Points->SetPoint(9, b, -sw, 0);
    Points->SetPoint(10, a + sl / 2, 0, 0);
  }
  Points->SetPoint(11, a, 0, 0);
  Points->SetPoint(12, X - ecl, -ecw, 0);
  Points->SetPoint(13, X, -ecw, 0);
  Points->SetPoint(14, X, 0, 0);
  Points->SetPoint(15, X - ecl, 0, 0);

  if (ShowSliderLabel) {
    LabelActor->VisibilityOn();
    char label[32];
    std::snprintf(label, sizeof label, "%d%%", static_cast<int>(t * 100));
    LabelMapper->SetInput(label);
    LabelProperty->SetFontSize(static_cast<int>(LabelHeight * 10));
    int labelSize[2];
    LabelMapper->GetSize(Renderer, labelSize);
    const double g = labelSize[1] / 2.0 / height;
    Points->SetPoint(16, (a + b) / 2, invertedMarker_ ? g : -sw - g, 0);
  } else {
    LabelActor->VisibilityOff();
  }

  TitleProperty->SetFontSize(static_cast<int>(height * TitleHeight));
  const double c = std::max({sw, tw, ecw});
  int titleSize[2];
  TitleMapper->GetSize(Renderer, titleSize);
  Points->SetPoint(17, 0, -(std::cos(theta) * titleSize[1] / height + c / 2 + std::sin(theta) * titleSize[0] / width),
                   0);

  XForm->Identity();
  XForm->Translate((p1x + p2x) / 2, (p1y + p2y) / 2, 0);
  XForm->Scale(width, height, 1);
  XForm->RotateZ(theta * 57.29577951308232);
  Points->Modified();

  double placed[3];
  XForm->TransformPoint(Points->GetPoint(16), placed);
  LabelActor->SetPosition(placed[0], placed[1]);
  XForm->TransformPoint(Points->GetPoint(17), placed);
  TitleActor->SetPosition(placed[0], placed[1]);

  builtFrom_ = from;
  builtFrom_[16] = static_cast<double>(std::max(LabelProperty->GetMTime(), TitleProperty->GetMTime()));
  builtTitle_ = title;
  built_ = true;
  BuildTime.Modified();
}
