#pragma once

#include <boost/numeric/interval.hpp>

#include <vector>

#include <vtkSmartPointer.h>

#include "src/ViewManager/ViewItems/AbstractViewItem.h"
#include "src/ViewManager/ViewItems/DenoiseableViewItem.h"
#include "src/ViewManager/ViewItems/InterpolateableViewItem.h"

class ComponentAnalysisImageModel;
class vtkColorTransferFunction;
class vtkExtendedImageData;
class vtkImageMapToColors;
class vtkLookupTable;
class vtkPiecewiseFunction;
class vtkPolyDataMapper;
class vtkVolumeProperty;

/// One component image of the shown component analysis: a colour-mapped image per raster in
/// the stack and tile views, and voxels ("Slices") or a smooth volume ("Volumes") in the 3-D
/// view. The values are shifted to start at 0 when any is negative; values that are not finite
/// are left out of the value interval and drawn transparent.
class ComponentAnalysisViewItem : public AbstractViewItem, public DenoiseableViewItem, public InterpolateableViewItem {
  Q_OBJECT

public:
  using Interval = boost::numeric::interval<double>;

  ComponentAnalysisViewItem(ComponentAnalysisImageModel* image, bool threeDEnabled, TavriLabModel* model,
                            QObject* parent = nullptr);
  ~ComponentAnalysisViewItem() override;

  int itemType() const override { return COMPONENT_ANALYSIS; }
  void rebuild3D() override;
  void update() override;

  ComponentAnalysisImageModel* getImageModel() const { return image_; }
  vtkLookupTable* getLookupTable() const;
  /// The shown values, shifted to start at 0 when the smallest is negative.
  const std::vector<double>& getValues() const { return values_; }
  const Interval& getValueInterval() const { return interval_; }

public Q_SLOTS:
  /// Takes the values again and rebuilds every prop; the 2-D and 3-D props are built at once.
  void rebuild();
  void onColormapChanged();
  void onTransparencyChanged();
  void onVisibilityChanged(bool b);

protected:
  void onDenoisingChanged() override;
  void onInterpolationChanged(bool interpolate) override;

private:
  void clearProps();
  void build2D();
  void build3D();
  void buildVoxels(const std::vector<vtkSmartPointer<vtkExtendedImageData>>& sections);
  void buildVolume(const std::vector<vtkSmartPointer<vtkExtendedImageData>>& sections);
  std::vector<vtkSmartPointer<vtkExtendedImageData>> images(bool threeD) const;
  void updateOpacityFunctions();
  void updateLookupTable();
  double step() const;

  std::vector<double> values_;
  ComponentAnalysisImageModel* image_;
  vtkSmartPointer<vtkLookupTable> lookupTable_;
  vtkSmartPointer<vtkColorTransferFunction> colorFunction_;
  vtkSmartPointer<vtkPiecewiseFunction> opacityFunction_;
  vtkSmartPointer<vtkPiecewiseFunction> volumeOpacityFunction_;
  std::vector<vtkSmartPointer<vtkImageMapToColors>> colorMappers_;
  std::vector<vtkSmartPointer<vtkPolyDataMapper>> threeDMappers_;
  std::vector<vtkSmartPointer<vtkVolumeProperty>> volumeProperties_;
  Interval interval_{0, 1};
};
