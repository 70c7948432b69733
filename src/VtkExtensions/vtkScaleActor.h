#pragma once

#include <string>

#include <vtkProp.h>  // for the base class
#include <vtkSmartPointer.h>
#include <vtkTimeStamp.h>

class vtkActor2D;
class vtkCoordinate;
class vtkPoints;
class vtkPolyData;
class vtkPolyDataMapper2D;
class vtkTextMapper;
class vtkTextProperty;

/// The scale bar of the 2-D views: four alternating grey quarters near the bottom of the view,
/// labelled 0 to 1, titled with the bar's length in µm, mm, cm or m. The length (world units
/// are micrometres) is a whole multiple of a power of ten, chosen at every render so that the
/// bar spans about a third of the view. Without an image it reads "No scale available".
class vtkScaleActor : public vtkProp {
public:
  static vtkScaleActor* New();
  vtkTypeMacro(vtkScaleActor, vtkProp);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  int RenderOpaqueGeometry(vtkViewport* viewport) override;
  int RenderOverlay(vtkViewport* viewport) override;
  void ReleaseGraphicsResources(vtkWindow* window) override;

  /// Display y of the bar's lower edge, in pixels.
  virtual void SetBottomOffset(int offset);
  virtual void SetLegendVisibility(int visibility);
  virtual int GetLegendVisibility();
  virtual void LegendVisibilityOn();
  virtual void LegendVisibilityOff();
  virtual vtkTextProperty* GetLegendTitleProperty();
  virtual vtkTextProperty* GetLegendLabelProperty();
  /// Chooses the bar length for the viewport's zoom and places bar, labels and title.
  virtual void BuildRepresentation(vtkViewport* viewport);

  /// Whether the view shows anything to measure.
  void SetHasImage(bool hasImage) { hasImage_ = hasImage; }
  bool GetHasImage() const { return hasImage_; }
  /// The full bar's length in micrometres at the last build.
  unsigned long GetBarLength() const { return barLength_; }
  /// The title of the last build.
  std::string GetTitle() const;

protected:
  vtkScaleActor();
  ~vtkScaleActor() override;

private:
  vtkScaleActor(const vtkScaleActor&) = delete;
  void operator=(const vtkScaleActor&) = delete;

  int Render(vtkViewport* viewport, bool overlay);

  int bottomOffset_ = 15;
  int legendVisibility_ = 1;
  vtkSmartPointer<vtkPolyData> barData_;
  vtkSmartPointer<vtkPoints> barPoints_;
  vtkSmartPointer<vtkPolyDataMapper2D> barMapper_;
  vtkSmartPointer<vtkActor2D> barActor_;
  vtkSmartPointer<vtkTextMapper> textMappers_[6];
  vtkSmartPointer<vtkActor2D> textActors_[6];
  vtkSmartPointer<vtkTextProperty> titleProperty_;
  vtkSmartPointer<vtkTextProperty> labelProperty_;
  vtkSmartPointer<vtkCoordinate> coordinate_;
  vtkTimeStamp buildTime_;
  bool hasImage_ = false;
  unsigned long barLength_ = 0;
};
