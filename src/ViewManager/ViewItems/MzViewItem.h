#pragma once

#include <boost/numeric/interval.hpp>  // the signals and slots pass m/z intervals by value
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include <vtkSmartPointer.h>

#include "src/Model/MzImageModel.h"
#include "src/ViewManager/ViewItems/AbstractViewItem.h"
#include "src/ViewManager/ViewItems/DenoiseableViewItem.h"
#include "src/ViewManager/ViewItems/InterpolateableViewItem.h"

class vtkActor;
class vtkColorTransferFunction;
class vtkExtendedImageData;
class vtkImageActor;
class vtkImageMapToColors;
class vtkLookupTable;
class vtkPiecewiseFunction;
class vtkPolyDataMapper;
class vtkTextActor3D;
class vtkThreshold;
class vtkVolumeProperty;

/// One ion image in the spatial views: a colour-mapped image per raster in the stack and tile
/// views with the m/z interval as tile label, and voxels ("Slices") or a smooth volume
/// ("Volumes") in the 3-D view. New intensities rebuild it; colour map, interval and
/// transparency changes only refresh the lookup table, whose entry 0 (the pixels without a
/// spot) stays transparent.
class MzViewItem : public AbstractViewItem, public DenoiseableViewItem, public InterpolateableViewItem {
  Q_OBJECT

public:
  using Interval = MzImageModel::Interval;

  MzViewItem(MzImageModel* image, TavriLabModel* model, bool threeDEnabled, QObject* parent = nullptr);
  ~MzViewItem() override;

  int itemType() const override { return MZ_IMAGE; }
  void rebuild3D() override;
  void update() override;

  MzImageModel* getMzImageModel() const { return image_; }
  vtkLookupTable* getLookupTable() const;

public Q_SLOTS:
  void rebuild();
  void onColormapChanged(QString cm);
  void onTransparencyChanged();
  void onVisibilityChanged(bool b);
  void onIntensityScaleIntervalChanged(MzImageModel::Interval interval);
  void onIntensityCropIntervalChanged(MzImageModel::Interval interval);

protected:
  void onDenoisingChanged() override;
  void onInterpolationChanged(bool interpolate) override;

private:
  /// The images' actors; those given are reused when there are as many as images.
  void build2D(const std::vector<vtkSmartPointer<vtkImageActor>>& stackActors,
               const std::vector<vtkSmartPointer<vtkImageActor>>& tileActors);
  /// The label of the tile; the given one is reused.
  void buildTileLabel(const vtkSmartPointer<vtkTextActor3D>& previous);
  PropGroup buildVoxels();
  PropGroup buildVolume();
  void updateLookupTable();
  void updateOpacityFunctions();
  /// The shown image's actors and label become those the next image reuses.
  void keepActors();
  void clearProps();

  MzImageModel* image_;
  vtkSmartPointer<vtkLookupTable> lookupTable_;
  vtkSmartPointer<vtkColorTransferFunction> colorFunction_;
  vtkSmartPointer<vtkPiecewiseFunction> opacityFunction_;
  vtkSmartPointer<vtkPiecewiseFunction> volumeOpacityFunction_;
  std::vector<vtkSmartPointer<vtkImageMapToColors>> colorMappers_;
  std::vector<vtkSmartPointer<vtkPolyDataMapper>> threeDMappers_;
  std::vector<vtkSmartPointer<vtkThreshold>> thresholds_;
  std::vector<vtkSmartPointer<vtkVolumeProperty>> volumeProperties_;
  std::map<vtkThreshold*, vtkSmartPointer<vtkActor>> sliceActors_;
  vtkSmartPointer<vtkTextActor3D> tileLabel_;
  // The actors and label the next image reuses.
  std::vector<vtkSmartPointer<vtkImageActor>> keptStackActors_;
  std::vector<vtkSmartPointer<vtkImageActor>> keptTileActors_;
  vtkSmartPointer<vtkTextActor3D> keptLabel_;
  // The mappers whose outputs the kept actors show.
  std::vector<vtkSmartPointer<vtkImageMapToColors>> keptColorMappers_;
  // The spot images of the last 2-D build: the next one writes them again.
  std::vector<vtkSmartPointer<vtkExtendedImageData>> keptImages_;
  Interval intensityRange_{0, 0};
  // The model's load count at the last rebuild.
  std::uint64_t builtGeneration_ = 0;
  // Interval changes of a load in progress, left to the rebuild its intensities bring.
  bool coloursDeferred_ = false;
};
