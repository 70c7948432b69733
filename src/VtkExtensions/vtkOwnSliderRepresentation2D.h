#pragma once

#include <array>
#include <string>

#include <vtkSliderRepresentation2D.h>  // for the base class

class vtkActor2D;
class vtkViewport;

/// A 2-D slider whose marker is a triangle with its tip on the slider line, standing below the
/// line or, inverted, hanging from it, and whose label is the slider's place in percent of its
/// range. Reports the base class's name.
class vtkOwnSliderRepresentation2D : public vtkSliderRepresentation2D {
public:
  using Superclass = vtkSliderRepresentation2D;
  static vtkOwnSliderRepresentation2D* New();

  void BuildRepresentation() override;
  /// As the base draws them, leaving out the parts that cover no pixel: a tube of no width,
  /// end caps of no length and an empty title (every frame would update their pipelines).
  int RenderOpaqueGeometry(vtkViewport* viewport) override;
  int RenderOverlay(vtkViewport* viewport) override;
  /// As the base tells a press on the marker, the tube or a cap, with the parts it does not draw
  /// brought up to date first.
  void StartWidgetInteraction(double eventPos[2]) override;

  void SetInvertedMarker(bool inverted) {
    invertedMarker_ = inverted;
    Modified();
  }
  bool GetInvertedMarker() const { return invertedMarker_; }
  /// Sets both ends of the range at once, the value kept inside it, and leaves the build to the
  /// next render: setting the ends one by one builds the slider for every step in between (a
  /// new image's range followed by its value would draw each slider three times).
  void SetRange(double minimum, double maximum);
  /// The label's text at the last build.
  std::string GetLabelText() const;

protected:
  vtkOwnSliderRepresentation2D();
  ~vtkOwnSliderRepresentation2D() override;

private:
  vtkOwnSliderRepresentation2D(const vtkOwnSliderRepresentation2D&) = delete;
  void operator=(const vtkOwnSliderRepresentation2D&) = delete;

  /// The marker's colour (its property's, the selected one while highlighted) as its cell's.
  void updateMarkerColour();
  /// One pass over the parts that cover pixels.
  int renderParts(vtkViewport* viewport, int (vtkActor2D::*pass)(vtkViewport*));

  bool invertedMarker_ = false;
  // What the last build drew from: the same again leaves the geometry as it is, so that values
  // set anew (every ion image sets its range) redraw nothing.
  std::array<double, 17> builtFrom_{};
  std::string builtTitle_;
  bool built_ = false;
};
