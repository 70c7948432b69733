#include "src/ViewManager/ViewItems/MzViewItem.h"

#include <QString>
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
#include <vtkTextActor3D.h>
#include <vtkTextProperty.h>
#include <vtkThreshold.h>
#include <vtkTransformFilter.h>
#include <vtkUnstructuredGrid.h>
#include <vtkVolumeProperty.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Common/MzIntervalDisplay.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/TileLabelActor.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/ViewItems/ViewItemPipelines.h"
#include "src/ViewManager/ViewItems/buildSpotImages.h"
#include "src/VtkExtensions/vtkExtendedImageData.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/Region.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger mzViewItemLog("MzViewImage");

constexpr double mzViewItemNoFill = std::numeric_limits<double>::lowest();

std::vector<vtkSmartPointer<vtkImageActor>> mzViewItemImageActors(const PropGroup& group) {
  std::vector<vtkSmartPointer<vtkImageActor>> actors;
  for (const auto& prop : group.props) {
    if (auto* actor = vtkImageActor::SafeDownCast(prop)) actors.emplace_back(actor);
  }
  return actors;
}

// The images of the root region's spots for the registration; none without a project, root
// region or registration. The fill sits one colour step below the intensities: from the range
// the image found as it loaded, or, with a NaN among them, from a pass of the images' own.
std::vector<vtkSmartPointer<vtkExtendedImageData>> mzViewItemImages(
    const TavriLabModel* model, const MzImageModel& image, const std::shared_ptr<tavri::ms::Registration>& registration,
    const std::vector<vtkSmartPointer<vtkExtendedImageData>>& reuse = {}) {
  if (model == nullptr || !model->getStorage() || !registration) return {};
  const auto root = model->getStorage()->getRootRegion();
  if (!root) return {};
  const auto& intensities = image.getIntensities();
  const auto& range = image.getValueRange();
  const double fill = range ? spotImagesFillBelow(range->lower(), range->upper()) : mzViewItemNoFill;
  const auto spots = ViewDataCache::instance().getSpots(root);
  return buildSpotImages(intensities.empty() ? nullptr : &intensities[0], intensities.size(), spots->toVector(),
                         registration, fill, reuse);
}

// Every character the labels' m/z texts are written with, whatever the image: the digits and
// the display of each unit, of no interval and of several.
const std::string& mzViewItemLabelGlyphs() {
  static const std::string glyphs = [] {
    using tavri::ms::QuantityUnit;
    const tavri::ms::MzRange::Range one{tavri::ms::MzRange::Interval(99, 101)};
    const tavri::ms::MzRange::Range two{tavri::ms::MzRange::Interval(99, 101), tavri::ms::MzRange::Interval(199, 201)};
    QString text = QStringLiteral("0123456789");
    for (const auto unit : {QuantityUnit::PERCENT, QuantityUnit::DALTON, QuantityUnit::PPM, QuantityUnit::MILLI_DALTON})
      text += MzIntervalDisplay(one, unit, 3).toString();
    text += MzIntervalDisplay({}, QuantityUnit::DALTON, 3).toString();
    text += MzIntervalDisplay(two, QuantityUnit::DALTON, 3).toString();
    return text.toUtf8().toStdString();
  }();
  return glyphs;
}

vtkSmartPointer<TileLabelActor> mzViewItemNewTileLabel() {
  auto label = vtkSmartPointer<TileLabelActor>::New();
  label->GetTextProperty()->SetColor(0.1411764705882353, 0.5176470588235295, 0.7764705882352941);
  label->GetTextProperty()->SetFontSize(64);
  return label;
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
  // Made with the item, while the project opens, and not with its first image: the actors of
  // one raster and the tile label. An image shown later reuses them as it reuses those of the
  // image before it.
  keptStackActors_.push_back(vtkSmartPointer<vtkImageActor>::New());
  keptTileActors_.push_back(vtkSmartPointer<vtkImageActor>::New());
  // And the colour mapper whose output they show.
  keptColorMappers_.push_back(ViewItemPipelines::colorMapper(nullptr, lookupTable_));
  auto label = mzViewItemNewTileLabel();
  // Its font at its size is readied with the item, while the project opens, with the glyphs of
  // any m/z text: a first image's Return loads none.
  label->prepareFont(mzViewItemLabelGlyphs());
  keptLabel_ = label;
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
  builtGeneration_ = image_->getReloadGeneration();
  if (image_->hasData()) {
    intensityRange_ = image_->getIntensityInterval();
    mzViewItemLog.info() << "Image Intensity Range: [" << intensityRange_.lower() << ", " << intensityRange_.upper()
                         << "] -  width: " << boost::numeric::width(intensityRange_);
    // The actors of the previous image show the new one: made and dropped for every image they
    // cost more than its colours, and the views keep what they hold on the graphics side.
    keepActors();
    // An item made for an image that is already loaded has not seen its intervals yet; the
    // old mappers go first so that the new table refreshes none of them.
    clearProps();
    colorFunction_ = image_->getColorMapModel()->getColorTransferFunction(image_->getIntensityScaleInterval());
    updateOpacityFunctions();
    updateLookupTable();
    build2D(keptStackActors_, keptTileActors_);
    buildTileLabel(keptLabel_);
    if (threeDEnabled_) {
      const PropGroup fresh = displayMode_ == 1 ? buildVolume() : buildVoxels();
      threeDProps_.props = fresh.props;
      threeDProps_.visible = fresh.visible;
      if (displayMode_ != 1) onIntensityCropIntervalChanged(image_->getIntensityCropInterval());
    }
    visible = image_->getTransparencyModel()->isVisible() && !image_->getIntensities().empty();
  } else {
    keepActors();
    clearProps();
    // Without data nothing is drawn, but the table still follows the intervals of the load.
    if (coloursDeferred_) {
      colorFunction_ = image_->getColorMapModel()->getColorTransferFunction(image_->getIntensityScaleInterval());
      updateOpacityFunctions();
      updateLookupTable();
    }
  }
  coloursDeferred_ = false;
  setVisible(visible);
  Q_EMIT imageChanged();
  if (stackProps_.props.empty() && tileProps_.props.empty()) {
    // Kept without the picture of the image they showed, once no view holds them any more.
    for (const auto& actor : keptStackActors_) actor->SetInputData(nullptr);
    for (const auto& actor : keptTileActors_) actor->SetInputData(nullptr);
    for (const auto& mapper : keptColorMappers_) mapper->SetInputData(nullptr);
    keptImages_.clear();
  }
}

void MzViewItem::keepActors() {
  auto stack = mzViewItemImageActors(stackProps_);
  auto tile = mzViewItemImageActors(tileProps_);
  if (!stack.empty() || !tile.empty()) {
    keptStackActors_ = std::move(stack);
    keptTileActors_ = std::move(tile);
  }
  if (tileLabel_) keptLabel_ = tileLabel_;
  if (!colorMappers_.empty()) keptColorMappers_ = colorMappers_;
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

void MzViewItem::build2D(const std::vector<vtkSmartPointer<vtkImageActor>>& stackActors,
                         const std::vector<vtkSmartPointer<vtkImageActor>>& tileActors) {
  colorMappers_.clear();
  stackProps_.props.clear();
  tileProps_.props.clear();
  const auto& intensities = image_->getIntensities();
  if (intensities.empty()) return;
  // The kept mappers' images are written again when the mappers are reused below.
  const bool reuseImages = stackActors.size() == keptColorMappers_.size() &&
                           tileActors.size() == keptColorMappers_.size() && kernelSize_ == 1;
  const auto images = mzViewItemImages(model_, *image_, model_->getInitialRegistration(),
                                       reuseImages ? keptImages_ : std::vector<vtkSmartPointer<vtkExtendedImageData>>{});
  keptImages_ = images;
  if (images.empty()) mzViewItemLog.warning() << "No image to draw: the project has no spots on the initial registration";
  const bool reuse = stackActors.size() == images.size() && tileActors.size() == images.size();
  // The mappers go with the actors: the reused actors already show their outputs.
  const bool reuseMappers = reuse && keptColorMappers_.size() == images.size();
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto& image = images[i];
    auto mapper =
        ViewItemPipelines::colorMapper(ViewItemPipelines::denoised(image, kernelSize_, intensityRange_.lower()),
                                       lookupTable_, reuseMappers ? keptColorMappers_[i].Get() : nullptr);
    mapper->Update();
    colorMappers_.push_back(mapper);
    stackProps_.add(ViewItemPipelines::imageActor(mapper, image, interpolate_, reuse ? stackActors[i] : nullptr));
    tileProps_.add(ViewItemPipelines::imageActor(mapper, image, interpolate_, reuse ? tileActors[i] : nullptr));
  }
}

void MzViewItem::buildTileLabel(const vtkSmartPointer<vtkTextActor3D>& previous) {
  tileLabel_ = nullptr;
  if (tileProps_.props.empty()) return;
  const MzIntervalDisplay display(image_->getMzRange(), model_->getIntervalWidth().getUnit(),
                                  model_->getDisplayPrecision());
  vtkSmartPointer<vtkTextActor3D> label = previous;
  if (label) {
    // Measured as a new label: unscaled, at the world's origin.
    label->SetScale(1);
    label->SetOrigin(0, 0, 0);
    label->SetPosition(0, 0, 0);
  } else {
    label = mzViewItemNewTileLabel();
  }
  label->SetInput(display.toString().toUtf8().toStdString().c_str());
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
  for (const auto& image : mzViewItemImages(model_, *image_, model_->getRegistration())) {
    const auto denoised = ViewItemPipelines::denoised(image, kernelSize_, intensityRange_.lower());
    const auto transform = ViewItemPipelines::voxelCells(image, denoised);

    auto threshold = vtkSmartPointer<vtkThreshold>::New();
    threshold->SetInputConnection(transform->GetOutputPort());
    threshold->SetInputArrayToProcess(0, 0, 0, vtkDataObject::FIELD_ASSOCIATION_CELLS,
                                      vtkDataSetAttributes::SCALARS);
    threshold->SetLowerThreshold(intensityRange_.lower());
    threshold->SetUpperThreshold(intensityRange_.upper());
    threshold->SetThresholdFunction(vtkThreshold::THRESHOLD_BETWEEN);
    thresholds_.push_back(threshold);

    const auto surface =
        ViewItemPipelines::surface(threshold->GetOutputPort(), clipMode_, clippingPlane_, lookupTable_);
    result.add(surface.actor);
    sliceActors_[threshold] = surface.actor;
    threeDMappers_.push_back(surface.mapper);
  }
  return result;
}

PropGroup MzViewItem::buildVolume() {
  volumeProperties_.clear();
  threeDMappers_.clear();
  PropGroup result;
  const auto& intensities = image_->getIntensities();
  if (intensities.empty()) return result;
  double unitDistance = 0;
  const auto append =
      ViewItemPipelines::worldPoints(mzViewItemImages(model_, *image_, model_->getRegistration()), kernelSize_,
                                     intensityRange_.lower(), intensityRange_.upper(), unitDistance);
  if (!append) return result;
  const auto volume = ViewItemPipelines::splatVolume(append->GetOutputPort(), intensityRange_.lower(),
                                                     intensityRange_.upper(), clipMode_, clippingPlane_, colorFunction_,
                                                     volumeOpacityFunction_, unitDistance, lookupTable_);
  result.add(volume.prop);
  if (volume.property) volumeProperties_.push_back(volume.property);
  if (volume.cutMapper) threeDMappers_.push_back(volume.cutMapper);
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
    ViewItemPipelines::fillRamp(lookupTable_, colorFunction_, opacityFunction_, lo, hi, step);
  } else {
    lookupTable_->SetNumberOfTableValues(3);
    ViewItemPipelines::setTransparentEntry(lookupTable_, 0);
    double rgb[3];
    colorFunction_->GetColor(lo, rgb);
    lookupTable_->SetTableValue(1, rgb[0], rgb[1], rgb[2], opacityFunction_->GetValue(lo));
    ViewItemPipelines::setTransparentEntry(lookupTable_, 2);
    step = 0.1;
  }
  lookupTable_->SetTableRange(lo - step, hi + step);
  // A load in progress sets the new intervals before its intensities rebuild the item: the
  // images of the previous load need no new colours.
  if (builtGeneration_ == image_->getReloadGeneration()) {
    for (const auto& mapper : colorMappers_) mapper->Update();
    for (const auto& mapper : threeDMappers_) mapper->Update();
  }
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
  // The intensities that follow rebuild the colours from the final intervals.
  if (image_->areIntensitiesPending()) {
    coloursDeferred_ = true;
    return;
  }
  colorFunction_ = image_->getColorMapModel()->getColorTransferFunction(image_->getIntensityScaleInterval());
  updateOpacityFunctions();
  updateLookupTable();
}

void MzViewItem::onTransparencyChanged() {
  updateOpacityFunctions();
  updateLookupTable();
}

void MzViewItem::onIntensityCropIntervalChanged(MzImageModel::Interval interval) {
  if (image_->areIntensitiesPending()) {
    coloursDeferred_ = true;
    return;
  }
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
