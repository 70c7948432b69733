#include "src/ViewManager/ViewItems/MzViewItem.h"

#include <vtkActor.h>
#include <vtkAlgorithmOutput.h>
#include <vtkAppendPolyData.h>
#include <vtkCellData.h>
#include <vtkCleanPolyData.h>
#include <vtkClipPolyData.h>
#include <vtkColorTransferFunction.h>
#include <vtkCutter.h>
#include <vtkDataObject.h>
#include <vtkDataSetAttributes.h>
#include <vtkExtractGeometry.h>
#include <vtkGaussianSplatter.h>
#include <vtkGeometryFilter.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkImageWrapPad.h>
#include <vtkLookupTable.h>
#include <vtkMatrix4x4.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPlane.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSmartVolumeMapper.h>
#include <vtkTextActor3D.h>
#include <vtkTextProperty.h>
#include <vtkThreshold.h>
#include <vtkThresholdPoints.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkUnstructuredGrid.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Common/MzIntervalDisplay.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/DenoisingFilter.h"
#include "src/ViewManager/ViewItems/buildSpotImages.h"
#include "src/VtkExtensions/vtkExtendedImageData.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger mzViewItemLog("MzViewImage");

constexpr double mzViewItemNoFill = std::numeric_limits<double>::lowest();

// The pixels without a spot: grey, fully transparent.
void mzViewItemTransparentEntry(vtkLookupTable* table, vtkIdType index) {
  table->SetTableValue(index, 128.0 / 255.0, 128.0 / 255.0, 128.0 / 255.0, 0.0);
}

// The images of the root region's spots for the registration; none without a project, root
// region or registration.
std::vector<vtkSmartPointer<vtkExtendedImageData>> mzViewItemImages(
    const TavriLabModel* model, const boost::numeric::ublas::vector<double>& intensities,
    const std::shared_ptr<tavri::ms::Registration>& registration) {
  if (model == nullptr || !model->getStorage() || !registration) return {};
  const auto root = model->getStorage()->getRootRegion();
  if (!root) return {};
  return buildSpotImages(std::vector<double>(intensities.begin(), intensities.end()), root->getSpots().toVector(),
                         registration, mzViewItemNoFill);
}

// The image itself, or its median-denoised copy when the kernel is larger than 1.
vtkSmartPointer<vtkImageData> mzViewItemDenoised(vtkExtendedImageData* image, int kernel, double background) {
  if (kernel == 1) return image;
  DenoisingFilter filter(kernel, kernel, 1, background);
  filter.fillHoles(image);
  return filter.smooth();
}

// Colours the surface through the item's table over the table's own range.
vtkSmartPointer<vtkPolyDataMapper> mzViewItemMapper(vtkAlgorithmOutput* input, vtkLookupTable* table, bool cellScalars) {
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(input);
  if (cellScalars) {
    mapper->SetScalarModeToUseCellData();
  } else {
    mapper->SetScalarModeToUsePointData();
  }
  mapper->ScalarVisibilityOn();
  mapper->SetLookupTable(table);
  mapper->UseLookupTableScalarRangeOn();
  return mapper;
}

}  // namespace

MzViewItem::MzViewItem(MzImageModel* image, TavriLabModel* model, bool threeDEnabled, QObject* parent)
    : AbstractViewItem(model, threeDEnabled, parent),
      image_(image),
      lookupTable_(vtkSmartPointer<vtkLookupTable>::New()),
      colorFunction_(vtkSmartPointer<vtkColorTransferFunction>::New()),
      opacityFunction_(vtkSmartPointer<vtkPiecewiseFunction>::New()),
      volumeOpacityFunction_(vtkSmartPointer<vtkPiecewiseFunction>::New()) {
  connect(image_->getColorMapModel(), &ColorMapModel::colorMapChanged, this, &MzViewItem::onColormapChanged);
  auto* transparency = image_->getTransparencyModel();
  connect(transparency, &TransparencyModel::transparencyChanged, this, &MzViewItem::onTransparencyChanged);
  connect(transparency, &TransparencyModel::linearTransparencyChanged, this, &MzViewItem::onTransparencyChanged);
  connect(transparency, &TransparencyModel::visibleChanged, this, &MzViewItem::onVisibilityChanged);
  connect(image_, &MzImageModel::intensityCropIntervalChanged, this, &MzViewItem::onIntensityCropIntervalChanged);
  connect(image_, &MzImageModel::intensityScaleIntervalChanged, this, &MzViewItem::onIntensityScaleIntervalChanged);
  connect(image_, &MzImageModel::instensitiesChanged, this, &MzViewItem::rebuild);
}

MzViewItem::~MzViewItem() = default;

vtkLookupTable* MzViewItem::getLookupTable() const { return lookupTable_; }

void MzViewItem::rebuild3D() { rebuild(); }

void MzViewItem::update() { rebuild(); }

void MzViewItem::onDenoisingChanged() { rebuild(); }

void MzViewItem::onInterpolationChanged(bool interpolate) {
  stackProps_.setInterpolate(interpolate);
  tileProps_.setInterpolate(interpolate);
}

void MzViewItem::rebuild() {
  bool visible = false;
  if (image_->hasData()) {
    intensityRange_ = image_->getIntensityInterval();
    mzViewItemLog.info() << "Image Intensity Range: [" << intensityRange_.lower() << ", " << intensityRange_.upper()
                         << "] -  width: " << boost::numeric::width(intensityRange_);
    // An item made for an image that is already loaded has not seen its intervals yet; the
    // old mappers go first so that the new table refreshes none of them.
    clearProps();
    colorFunction_ = image_->getColorMapModel()->getColorTransferFunction(image_->getIntensityScaleInterval());
    updateOpacityFunctions();
    updateLookupTable();
    build2D();
    buildTileLabel();
    if (threeDEnabled_) {
      const PropGroup fresh = displayMode_ == 1 ? buildVolume() : buildVoxels();
      threeDProps_.props = fresh.props;
      threeDProps_.visible = fresh.visible;
      if (displayMode_ != 1) onIntensityCropIntervalChanged(image_->getIntensityCropInterval());
    }
    visible = image_->getTransparencyModel()->isVisible() && !image_->getIntensities().empty();
  } else {
    clearProps();
  }
  setVisible(visible);
  Q_EMIT imageChanged();
}

void MzViewItem::clearProps() {
  colorMappers_.clear();
  threeDMappers_.clear();
  stackProps_.props.clear();
  tileProps_.props.clear();
  threeDProps_.props.clear();
  volumeProperties_.clear();
  thresholds_.clear();
  sliceActors_.clear();
  tileLabel_ = nullptr;
}

void MzViewItem::build2D() {
  colorMappers_.clear();
  stackProps_.props.clear();
  tileProps_.props.clear();
  const auto& intensities = image_->getIntensities();
  if (intensities.empty()) return;
  const auto images = mzViewItemImages(model_, intensities, model_->getInitialRegistration());
  if (images.empty()) mzViewItemLog.warning() << "No image to draw: the project has no spots on the initial registration";
  for (const auto& image : images) {
    auto mapper = vtkSmartPointer<vtkImageMapToColors>::New();
    mapper->SetInputData(mzViewItemDenoised(image, kernelSize_, intensityRange_.lower()));
    mapper->SetLookupTable(lookupTable_);
    mapper->Update();
    colorMappers_.push_back(mapper);
    for (PropGroup* group : {&stackProps_, &tileProps_}) {
      auto actor = vtkSmartPointer<vtkImageActor>::New();
      actor->SetInputData(mapper->GetOutput());
      actor->SetInterpolate(interpolate_);
      actor->SetUserMatrix(image->GetMatrix());
      group->add(actor);
    }
  }
}

void MzViewItem::buildTileLabel() {
  tileLabel_ = nullptr;
  if (tileProps_.props.empty()) return;
  const MzIntervalDisplay display(image_->getMzRange(), model_->getIntervalWidth().getUnit(),
                                  model_->getDisplayPrecision());
  auto label = vtkSmartPointer<vtkTextActor3D>::New();
  label->SetInput(display.toString().toUtf8().toStdString().c_str());
  label->GetTextProperty()->SetColor(0.1411764705882353, 0.5176470588235295, 0.7764705882352941);
  label->GetTextProperty()->SetFontSize(64);
  const auto bounds = tileProps_.getBounds();
  const double width = 0.9 * (bounds[1] - bounds[0]);
  const double* own = label->GetBounds();
  if (own != nullptr && own[1] > own[0]) {
    const double scale = width / (own[1] - own[0]);
    label->SetScale(scale);
    label->SetOrigin(-0.05 * width / scale, 72, 0);
  }
  tileLabel_ = label;
  tileProps_.add(label);
}

PropGroup MzViewItem::buildVoxels() {
  thresholds_.clear();
  threeDMappers_.clear();
  sliceActors_.clear();
  PropGroup result;
  const auto& intensities = image_->getIntensities();
  if (intensities.empty()) return result;
  for (const auto& image : mzViewItemImages(model_, intensities, model_->getRegistration())) {
    const auto denoised = mzViewItemDenoised(image, kernelSize_, intensityRange_.lower());
    int extent[6];
    denoised->GetExtent(extent);
    auto pad = vtkSmartPointer<vtkImageWrapPad>::New();
    pad->SetInputData(denoised);
    pad->SetOutputWholeExtent(extent[0], extent[1] + 1, extent[2], extent[3] + 1, extent[4], extent[5] + 1);
    pad->Update();
    // One cell per pixel, centred on it.
    auto cells = vtkSmartPointer<vtkImageData>::New();
    cells->ShallowCopy(pad->GetOutput());
    cells->SetOrigin(-0.5, -0.5, -0.5);
    cells->GetCellData()->SetScalars(denoised->GetPointData()->GetScalars());

    auto transform = vtkSmartPointer<vtkTransformFilter>::New();
    transform->SetInputData(cells);
    transform->SetTransform(image->GetTransform());

    auto threshold = vtkSmartPointer<vtkThreshold>::New();
    threshold->SetInputConnection(transform->GetOutputPort());
    threshold->SetInputArrayToProcess(0, 0, 0, vtkDataObject::FIELD_ASSOCIATION_CELLS,
                                      vtkDataSetAttributes::SCALARS);
    threshold->SetLowerThreshold(intensityRange_.lower());
    threshold->SetUpperThreshold(intensityRange_.upper());
    threshold->SetThresholdFunction(vtkThreshold::THRESHOLD_BETWEEN);
    thresholds_.push_back(threshold);

    auto geometry = vtkSmartPointer<vtkGeometryFilter>::New();
    geometry->MergingOn();
    if (clipMode_ == 1 || clipMode_ == 2) {
      auto extract = vtkSmartPointer<vtkExtractGeometry>::New();
      extract->SetInputConnection(threshold->GetOutputPort());
      extract->SetImplicitFunction(clippingPlane_);
      extract->SetExtractInside(clipMode_ == 2);
      if (clipMode_ == 2) {
        extract->ExtractBoundaryCellsOn();
        extract->ExtractOnlyBoundaryCellsOn();
      }
      geometry->SetInputConnection(extract->GetOutputPort());
    } else {
      geometry->SetInputConnection(threshold->GetOutputPort());
    }

    auto mapper = mzViewItemMapper(geometry->GetOutputPort(), lookupTable_, true);
    mapper->Update();
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->BackfaceCullingOff();
    actor->GetProperty()->FrontfaceCullingOff();
    result.add(actor);
    sliceActors_[threshold] = actor;
    threeDMappers_.push_back(mapper);
  }
  return result;
}

PropGroup MzViewItem::buildVolume() {
  volumeProperties_.clear();
  threeDMappers_.clear();
  PropGroup result;
  const auto& intensities = image_->getIntensities();
  if (intensities.empty()) return result;
  auto append = vtkSmartPointer<vtkAppendPolyData>::New();
  double unitDistance = 0;
  for (const auto& image : mzViewItemImages(model_, intensities, model_->getRegistration())) {
    auto geometry = vtkSmartPointer<vtkGeometryFilter>::New();
    geometry->SetInputData(mzViewItemDenoised(image, kernelSize_, intensityRange_.lower()));
    auto points = vtkSmartPointer<vtkThresholdPoints>::New();
    points->SetInputConnection(geometry->GetOutputPort());
    points->ThresholdBetween(intensityRange_.lower(), intensityRange_.upper());
    auto transform = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
    transform->SetInputConnection(points->GetOutputPort());
    transform->SetTransform(image->GetTransform());
    transform->Update();
    append->AddInputData(transform->GetOutput());
    unitDistance = std::max(unitDistance, image->GetMatrix()->GetElement(0, 0));
  }
  if (append->GetNumberOfInputConnections(0) == 0) return result;

  const double lo = intensityRange_.lower();
  const double hi = intensityRange_.upper();
  auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
  clean->SetInputConnection(append->GetOutputPort());
  auto splatter = vtkSmartPointer<vtkGaussianSplatter>::New();
  splatter->SetRadius(0.04);
  splatter->SetScaleFactor(1);
  splatter->SetExponentFactor(-10);
  splatter->SetSampleDimensions(50, 50, 50);
  splatter->SetAccumulationModeToMax();
  splatter->ScalarWarpingOn();
  splatter->CappingOn();
  splatter->SetCapValue(lo - (hi - lo));
  splatter->SetNullValue(lo - (hi - lo));
  if (clipMode_ == 1) {
    clean->Update();
    double bounds[6];
    clean->GetOutput()->GetBounds(bounds);
    // The volume keeps its size when clipped.
    for (int axis = 0; axis < 3; ++axis) {
      const double margin = 0.05 * (bounds[2 * axis + 1] - bounds[2 * axis]);
      bounds[2 * axis] -= margin;
      bounds[2 * axis + 1] += margin;
    }
    auto clip = vtkSmartPointer<vtkClipPolyData>::New();
    clip->SetInputConnection(clean->GetOutputPort());
    clip->SetClipFunction(clippingPlane_);
    splatter->SetInputConnection(clip->GetOutputPort());
    splatter->SetModelBounds(bounds);
  } else {
    splatter->SetInputConnection(clean->GetOutputPort());
  }

  if (clipMode_ == 2) {
    auto cutter = vtkSmartPointer<vtkCutter>::New();
    cutter->SetInputConnection(splatter->GetOutputPort());
    cutter->SetCutFunction(clippingPlane_);
    auto mapper = mzViewItemMapper(cutter->GetOutputPort(), lookupTable_, false);
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->ShadingOff();
    result.add(actor);
    threeDMappers_.push_back(mapper);
    return result;
  }
  auto property = vtkSmartPointer<vtkVolumeProperty>::New();
  property->SetColor(0, colorFunction_);
  property->SetScalarOpacity(0, volumeOpacityFunction_);
  property->ShadeOff();
  property->SetInterpolationTypeToLinear();
  property->SetScalarOpacityUnitDistance(0, unitDistance);
  auto mapper = vtkSmartPointer<vtkSmartVolumeMapper>::New();
  mapper->SetInputConnection(splatter->GetOutputPort());
  mapper->SetBlendModeToComposite();
  vtkObject::GlobalWarningDisplayOff();
  auto volume = vtkSmartPointer<vtkVolume>::New();
  volume->SetMapper(mapper);
  volume->SetProperty(property);
  result.add(volume);
  volumeProperties_.push_back(property);
  return result;
}

void MzViewItem::updateOpacityFunctions() {
  const auto* transparency = image_->getTransparencyModel();
  opacityFunction_ =
      transparency->getOpacityFunction(image_->getIntensityCropInterval(), image_->getIntensityScaleInterval(), false);
  volumeOpacityFunction_ =
      transparency->getOpacityFunction(image_->getIntensityCropInterval(), image_->getIntensityScaleInterval(), true);
}

void MzViewItem::updateLookupTable() {
  const double lo = image_->getIntensityInterval().lower();
  // A scale whose upper bound lies below the data (a bookmark's scale after a reload) cannot
  // form [lo, hi]: it is drawn as a flat image instead of failing.
  const double hi = std::max(lo, image_->getIntensityScaleInterval().upper());
  double step = boost::numeric::width(Interval(lo, hi)) / 255.0;
  const auto* transparency = image_->getTransparencyModel();
  const float percent = transparency->getTransparency();
  translucent_ = displayMode_ == 1 || !(percent == 0) || transparency->isLinearTransparency();
  if (step != 0) {
    lookupTable_->SetNumberOfTableValues(258);
    mzViewItemTransparentEntry(lookupTable_, 0);
    double rgb[3];
    for (vtkIdType i = 1; i < 258; ++i) {
      const double x = std::min(lo + static_cast<double>(i - 1) * step, hi);
      colorFunction_->GetColor(x, rgb);
      lookupTable_->SetTableValue(i, rgb[0], rgb[1], rgb[2], opacityFunction_->GetValue(x));
    }
  } else {
    lookupTable_->SetNumberOfTableValues(3);
    mzViewItemTransparentEntry(lookupTable_, 0);
    double rgb[3];
    colorFunction_->GetColor(lo, rgb);
    lookupTable_->SetTableValue(1, rgb[0], rgb[1], rgb[2], opacityFunction_->GetValue(lo));
    mzViewItemTransparentEntry(lookupTable_, 2);
    step = 0.1;
  }
  lookupTable_->SetTableRange(lo - step, hi + step);
  for (const auto& mapper : colorMappers_) mapper->Update();
  for (const auto& mapper : threeDMappers_) mapper->Update();
  for (const auto& property : volumeProperties_) {
    property->SetColor(0, colorFunction_);
    property->SetScalarOpacity(0, volumeOpacityFunction_);
  }
  Q_EMIT imagePropertiesChanged();
}

void MzViewItem::onColormapChanged(QString) {
  colorFunction_ = image_->getColorMapModel()->getColorTransferFunction(image_->getIntensityScaleInterval());
  updateLookupTable();
}

void MzViewItem::onIntensityScaleIntervalChanged(MzImageModel::Interval) {
  colorFunction_ = image_->getColorMapModel()->getColorTransferFunction(image_->getIntensityScaleInterval());
  updateOpacityFunctions();
  updateLookupTable();
}

void MzViewItem::onTransparencyChanged() {
  updateOpacityFunctions();
  updateLookupTable();
}

void MzViewItem::onIntensityCropIntervalChanged(MzImageModel::Interval interval) {
  if (displayMode_ == 0 && threeDEnabled_) {
    threeDProps_.props.clear();
    for (const auto& threshold : thresholds_) {
      threshold->SetLowerThreshold(interval.lower());
      threshold->SetUpperThreshold(interval.upper());
      threshold->Update();
      if (threshold->GetOutput()->GetNumberOfCells() > 0) threeDProps_.add(sliceActors_.at(threshold));
    }
    Q_EMIT imageChanged();
  }
  onTransparencyChanged();
}

void MzViewItem::onVisibilityChanged(bool b) {
  setVisible(b && !image_->getIntensities().empty());
  Q_EMIT imageChanged();
}
