/*
 * Turns the values of one component image into coloured props for the stack, tile and 3-D views. A
 * rebuild takes the values, finds their interval, shifts negative data up, builds the 2-D and 3-D
 * props and then fills the lookup table that both share. Colour and transparency changes skip the
 * build and refresh the table and the volume properties, while a visibility change just switches
 * the existing props. The shifted values and their interval are read by the later steps, so they
 * must be set before any prop is built.
 */
#include "src/ViewManager/ViewItems/ComponentAnalysisViewItem.h"

#include <boost/numeric/interval.hpp>
#include <vtkActor.h>
#include <vtkAppendPolyData.h>
#include <vtkColorTransferFunction.h>
#include <vtkDataObject.h>
#include <vtkDataSetAttributes.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkLookupTable.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPlane.h>
#include <vtkPolyDataMapper.h>
#include <vtkThreshold.h>
#include <vtkTransformFilter.h>
#include <vtkVolumeProperty.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>

#include "src/Model/ComponentAnalysisImageModel.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/ViewItemPipelines.h"
#include "src/ViewManager/ViewItems/buildSpotImages.h"
#include "src/VtkExtensions/vtkExtendedImageData.h"

// The image model is dereferenced here, so it must not be null. The GUI model may be null, in
// which case images returns nothing and no prop is built.
ComponentAnalysisViewItem::ComponentAnalysisViewItem(ComponentAnalysisImageModel* image, bool threeDEnabled,
                                                     TavriLabModel* model, QObject* parent)
    : AbstractViewItem(model, threeDEnabled, parent),
      image_(image),
      lookupTable_(vtkSmartPointer<vtkLookupTable>::New()),
      colorFunction_(vtkSmartPointer<vtkColorTransferFunction>::New()),
      opacityFunction_(vtkSmartPointer<vtkPiecewiseFunction>::New()),
      volumeOpacityFunction_(vtkSmartPointer<vtkPiecewiseFunction>::New()) {
  connect(image_->getColorMapModel(), &ColorMapModel::colorMapChanged, this,
          &ComponentAnalysisViewItem::onColormapChanged);
  auto* transparency = image_->getTransparencyModel();
  connect(transparency, &TransparencyModel::transparencyChanged, this,
          &ComponentAnalysisViewItem::onTransparencyChanged);
  connect(transparency, &TransparencyModel::linearTransparencyChanged, this,
          &ComponentAnalysisViewItem::onTransparencyChanged);
  connect(transparency, &TransparencyModel::visibleChanged, this, &ComponentAnalysisViewItem::onVisibilityChanged);
  // Comes last because the build uses the tables and functions created in the initializer list.
  rebuild();
}

ComponentAnalysisViewItem::~ComponentAnalysisViewItem() = default;

vtkLookupTable* ComponentAnalysisViewItem::getLookupTable() const { return lookupTable_; }

void ComponentAnalysisViewItem::update() { rebuild(); }

void ComponentAnalysisViewItem::onDenoisingChanged() { rebuild(); }

void ComponentAnalysisViewItem::onInterpolationChanged(bool interpolate) {
  // Switches the existing 2-D actors without a rebuild; actors built later take interpolate_ in
  // build2D.
  stackProps_.setInterpolate(interpolate);
  tileProps_.setInterpolate(interpolate);
}

// Reuses the values, interval and colour functions of the last rebuild, so the 2-D props stay
// untouched. The fresh 3-D props then get the model's visibility.
void ComponentAnalysisViewItem::rebuild3D() {
  build3D();
  setVisible(image_->getTransparencyModel()->isVisible());
}

void ComponentAnalysisViewItem::clearProps() {
  colorMappers_.clear();
  threeDMappers_.clear();
  stackProps_.props.clear();
  threeDProps_.props.clear();
  tileProps_.props.clear();
  volumeProperties_.clear();
}

void ComponentAnalysisViewItem::rebuild() {
  const auto& intensities = image_->getIntensities();
  values_.assign(intensities.begin(), intensities.end());
  // A value that is not a number (or infinite) would make the interval empty or endless; such
  // values stay out of it and are drawn like pixels without a spot.
  double lo = std::numeric_limits<double>::max();
  double hi = std::numeric_limits<double>::lowest();
  for (const double value : values_) {
    if (!std::isfinite(value)) continue;
    lo = std::min(lo, value);
    hi = std::max(hi, value);
  }
  // The bounds are still crossed when no finite value was found, which includes an empty list. The
  // old props are dropped and the views told, while interval_ keeps its former value.
  if (lo > hi) {
    clearProps();
    Q_EMIT imageChanged();
    return;
  }
  interval_ = Interval(lo, hi);
  // Values from -3 to 5 become 0 to 8. Entries that are not finite stay so after the addition, and
  // images still replaces them.
  if (lo < 0) {
    // The display always starts at 0.
    for (double& value : values_) value += -lo;
    interval_ = Interval(0, -lo + hi);
  }
  // Both kinds of function must fit the new interval before the build starts, because buildVolume
  // hands them to the volume it creates.
  colorFunction_ = image_->getColorMapModel()->getColorTransferFunction(interval_);
  updateOpacityFunctions();

  // The two tasks fill separate members and read values_ and interval_ without changing them; keep
  // that split when editing either build. The get calls wait for the tasks and rethrow an
  // exception one of them threw.
  auto task2D = std::async(std::launch::async, [this] { build2D(); });
  auto task3D = std::async(std::launch::async, [this] { build3D(); });
  task2D.get();
  task3D.get();

  // Has to follow the builds, since it updates the mappers they have just collected.
  updateLookupTable();
  setVisible(image_->getTransparencyModel()->isVisible());
  Q_EMIT imageChanged();
}

// A width of 510 gives a step of 2. A flat image gives 0, for which images and updateLookupTable
// put 0.1 instead.
double ComponentAnalysisViewItem::step() const { return boost::numeric::width(interval_) / 255.0; }

std::vector<vtkSmartPointer<vtkExtendedImageData>> ComponentAnalysisViewItem::images(bool threeD) const {
  if (model_ == nullptr || values_.empty()) return {};
  // The 2-D views are laid out by the initial registration, the 3-D view by the one
  // getRegistration returns.
  const auto& registration = threeD ? model_->getRegistration() : model_->getInitialRegistration();
  if (!registration) return {};
  // The automatic background of the image building, computed here so that the values that are
  // not finite can take it too.
  double fillStep = step();
  // The fill lies one step below the interval, so the lower threshold can tell it from data: 0 to
  // 510 gives -2, and a flat image of 7 gives 6.9.
  if (fillStep < 1e-8) fillStep = 0.1;
  const double fill = interval_.lower() - fillStep;
  // Works on a copy, so values_ keeps its non-finite entries for the callers of getValues.
  std::vector<double> values(values_);
  for (double& value : values) {
    if (!std::isfinite(value)) value = fill;
  }
  return buildSpotImages(values, model_->getComponentAnalysisModel().getSpotList(), registration, fill);
}

void ComponentAnalysisViewItem::build2D() {
  colorMappers_.clear();
  stackProps_.props.clear();
  tileProps_.props.clear();
  for (const auto& image : images(false)) {
    // Mapped by the lookup-table rebuild that follows the build.
    auto mapper =
        ViewItemPipelines::colorMapper(ViewItemPipelines::denoised(image, kernelSize_, interval_.lower()), lookupTable_);
    // The stack and tile actors share one mapper, so a single update recolours the raster in both
    // views.
    stackProps_.add(ViewItemPipelines::imageActor(mapper, image, interpolate_));
    tileProps_.add(ViewItemPipelines::imageActor(mapper, image, interpolate_));
    colorMappers_.push_back(mapper);
  }
}

void ComponentAnalysisViewItem::build3D() {
  // Returns before the clearing, so with 3-D off the 3-D props already there are left as they are.
  if (!threeDEnabled_) return;
  threeDProps_.props.clear();
  volumeProperties_.clear();
  threeDMappers_.clear();
  const auto sections = images(true);
  if (displayMode_ == 1) {
    buildVolume(sections);
  } else {
    buildVoxels(sections);
  }
}

// Builds one surface per raster from the cells that hold data. Its mapper is kept so that a colour
// change can refresh it without running this again.
void ComponentAnalysisViewItem::buildVoxels(const std::vector<vtkSmartPointer<vtkExtendedImageData>>& sections) {
  for (const auto& image : sections) {
    const auto values = ViewItemPipelines::denoised(image, kernelSize_, interval_.lower());
    const auto cells = ViewItemPipelines::voxelCells(image, values);
    // At least lo, as the single-precision images hold it: the background goes.
    auto threshold = vtkSmartPointer<vtkThreshold>::New();
    threshold->SetInputConnection(cells->GetOutputPort());
    threshold->SetInputArrayToProcess(0, 0, 0, vtkDataObject::FIELD_ASSOCIATION_CELLS,
                                      vtkDataSetAttributes::SCALARS);
    // The cast matters for the smallest value: 0.7 is stored as about 0.69999999 in single
    // precision, so an uncast limit of 0.7 would cut away the pixels at the minimum.
    threshold->SetUpperThreshold(static_cast<float>(interval_.lower()));
    threshold->SetThresholdFunction(vtkThreshold::THRESHOLD_UPPER);
    const auto surface =
        ViewItemPipelines::surface(threshold->GetOutputPort(), clipMode_, clippingPlane_, lookupTable_);
    threeDProps_.add(surface.actor);
    threeDMappers_.push_back(surface.mapper);
  }
}

void ComponentAnalysisViewItem::buildVolume(const std::vector<vtkSmartPointer<vtkExtendedImageData>>& sections) {
  // Every value lies at or below hi: the points are those at least lo.
  double unitDistance = 0;
  const auto append =
      ViewItemPipelines::worldPoints(sections, kernelSize_, interval_.lower(), interval_.upper(), unitDistance);
  if (!append) return;
  const auto volume =
      ViewItemPipelines::splatVolume(append->GetOutputPort(), interval_.lower(), interval_.upper(), clipMode_,
                                     clippingPlane_, colorFunction_, volumeOpacityFunction_, unitDistance, lookupTable_);
  threeDProps_.add(volume.prop);
  // The property and the cut mapper may each be null. Whichever exists is kept, so that
  // updateLookupTable can refresh the volume or its cut later.
  if (volume.property) volumeProperties_.push_back(volume.property);
  if (volume.cutMapper) threeDMappers_.push_back(volume.cutMapper);
}

// Both functions depend on interval_, so this must run again after the interval changes. The first
// feeds the lookup table, the second the volume properties.
void ComponentAnalysisViewItem::updateOpacityFunctions() {
  const auto* transparency = image_->getTransparencyModel();
  opacityFunction_ = transparency->getOpacityFunction(interval_);
  volumeOpacityFunction_ = transparency->getOpacityFunction(interval_, interval_, true);
}

void ComponentAnalysisViewItem::updateLookupTable() {
  const auto* transparency = image_->getTransparencyModel();
  const float percent = transparency->getTransparency();
  translucent_ = displayMode_ == 1 || !(percent == 0) || transparency->isLinearTransparency();
  const double lo = interval_.lower();
  const double hi = interval_.upper();
  const double s = step();
  ViewItemPipelines::fillRamp(lookupTable_, colorFunction_, opacityFunction_, lo, hi, s);
  // A flat image gets the background's distance as margin: a range of zero width would put
  // every value on the transparent entry.
  const double margin = s > 0 ? s : 0.1;
  // For 0 to 255 the step is 1 and the range runs from -1 to 256. Its lower end is then the fill
  // value used by images, so pixels without a spot land on the first entry.
  lookupTable_->SetTableRange(lo - margin, hi + margin);
  for (const auto& mapper : colorMappers_) mapper->Update();
  for (const auto& mapper : threeDMappers_) mapper->Update();
  // The functions may be other objects than those the volumes were built with, so they are handed
  // over again.
  for (const auto& property : volumeProperties_) {
    property->SetColor(0, colorFunction_);
    property->SetScalarOpacity(0, volumeOpacityFunction_);
  }
  Q_EMIT imagePropertiesChanged();
}

// The interval has not changed, so new colours need no new images.
void ComponentAnalysisViewItem::onColormapChanged() {
  colorFunction_ = image_->getColorMapModel()->getColorTransferFunction(interval_);
  updateLookupTable();
}

void ComponentAnalysisViewItem::onTransparencyChanged() {
  // Must come first, because the table is filled from opacityFunction_.
  updateOpacityFunctions();
  updateLookupTable();
}

void ComponentAnalysisViewItem::onVisibilityChanged(bool b) {
  setVisible(b);
  // setVisible emits nothing, so the views are told here.
  Q_EMIT imageChanged();
}
