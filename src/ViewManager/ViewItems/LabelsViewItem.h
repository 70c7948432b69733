#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <vector>

#include <vtkSmartPointer.h>

#include "src/ViewManager/ViewItems/AbstractViewItem.h"

class LabelsModel;
class vtkColorTransferFunction;
class vtkExtendedImageData;
class vtkImageMapToColors;
class vtkLookupTable;
class vtkPiecewiseFunction;
class vtkPolyDataMapper;

/// The shown labels (one class per spot): a colour image per raster in the stack and tile
/// views and one surface per class and section in the 3-D view. Class i takes entry i + 1 of
/// the lookup table, spots without a class and pixels without a spot take the transparent
/// entry 0; hidden classes are transparent in 2-D and hidden in 3-D without a new geometry.
class LabelsViewItem : public AbstractViewItem {
  Q_OBJECT

public:
  LabelsViewItem(LabelsModel* labels, bool threeDEnabled, TavriLabModel* model, QObject* parent = nullptr);
  ~LabelsViewItem() override;

  int itemType() const override { return LABELS; }
  void rebuild3D() override;
  void update() override;

  LabelsModel* getLabelsModel() const { return labels_; }
  vtkLookupTable* getLookupTable() const;
  /// The class each prop of the 3-D group shows, by the prop's index in the group.
  const std::map<std::size_t, std::size_t>& getClassesOfThreeDProps() const { return classOfThreeDProp_; }

public Q_SLOTS:
  /// Rebuilds every prop from the labels; the 2-D and 3-D props are built at once.
  void onLabelsChanged();
  /// New colour and opacity functions over the classes, and the lookup table from them.
  void onColormapOrTransparencyChanged();
  void onVisibilityChanged(bool b);

private:
  void clearProps();
  std::vector<vtkSmartPointer<vtkExtendedImageData>> images(bool threeD, const std::vector<double>& values) const;
  void build2D(const std::vector<double>& values);
  void build3D(const std::vector<double>& values);
  std::vector<double> classValues() const;
  void updateLookupTable();
  void showThreeDProps();

  LabelsModel* labels_;
  vtkSmartPointer<vtkLookupTable> lookupTable_;
  vtkSmartPointer<vtkColorTransferFunction> colorFunction_;
  vtkSmartPointer<vtkPiecewiseFunction> opacityFunction_;
  std::vector<vtkSmartPointer<vtkImageMapToColors>> colorMappers_;
  std::vector<vtkSmartPointer<vtkPolyDataMapper>> threeDMappers_;
  std::map<std::size_t, std::size_t> classOfThreeDProp_;
  std::set<std::size_t> classes_;
};
