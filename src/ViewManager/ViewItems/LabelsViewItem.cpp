/*
 * Draws the classes of labelled spots as colour-mapped images in the stack and tile views and as
 * surfaces per raster and class in the 3-D view. A label change converts the labels to numbers,
 * rebuilds both kinds of props, then refills the lookup table and applies the visibility. Changes
 * of colour, transparency, hiding or highlighting refill the table without rebuilding props.
 * classOfThreeDProp_ links a 3-D prop's position to its class, so that hidden classes can be
 * switched off there; it must stay in step with the 3-D group.
 */
#include "src/ViewManager/ViewItems/LabelsViewItem.h"

#include <vtkActor.h>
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
#include <vtkUnstructuredGrid.h>

#include <future>

#include "src/Model/LabelsModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/ViewItemPipelines.h"
#include "src/ViewManager/ViewItems/buildSpotImages.h"
#include "src/VtkExtensions/vtkExtendedImageData.h"

namespace {

// The value of raster positions without a labelled spot: entry 0 of the table.
constexpr double labelsViewItemNoLabel = -1.0;

}  // namespace

LabelsViewItem::LabelsViewItem(LabelsModel* labels, bool threeDEnabled, TavriLabModel* model, QObject* parent)
    : AbstractViewItem(model, threeDEnabled, parent),
      labels_(labels),
      lookupTable_(vtkSmartPointer<vtkLookupTable>::New()),
      colorFunction_(vtkSmartPointer<vtkColorTransferFunction>::New()),
      opacityFunction_(vtkSmartPointer<vtkPiecewiseFunction>::New()) {
  // These signals share one slot because each may change which spot has which class, and that
  // needs new images.
  connect(labels_, &LabelsModel::labelsChanged, this, &LabelsViewItem::onLabelsChanged);
  connect(labels_, &LabelsModel::expanded, this, &LabelsViewItem::onLabelsChanged);
  connect(labels_, &LabelsModel::collapsed, this, &LabelsViewItem::onLabelsChanged);
  connect(labels_, &LabelsModel::merged, this, &LabelsViewItem::onLabelsChanged);
  connect(labels_, &LabelsModel::resetted, this, &LabelsViewItem::onLabelsChanged);
  connect(labels_, &LabelsModel::undone, this, &LabelsViewItem::onLabelsChanged);
  // Hiding and highlighting leave the labels alone, so refilling the table is enough.
  connect(labels_, &LabelsModel::hiddenChanged, this, &LabelsViewItem::onColormapOrTransparencyChanged);
  connect(labels_, &LabelsModel::highlightedChanged, this, &LabelsViewItem::onColormapOrTransparencyChanged);
  auto* colors = labels_->getColorMapModel();
  connect(colors, &ColorMapModel::colorMapChanged, this, &LabelsViewItem::onColormapOrTransparencyChanged);
  connect(colors, &ColorMapModel::manualColorsChanged, this, &LabelsViewItem::onColormapOrTransparencyChanged);
  auto* transparency = labels_->getTransparencyModel();
  // The linear-transparency flag means nothing for classes.
  connect(transparency, &TransparencyModel::transparencyChanged, this,
          &LabelsViewItem::onColormapOrTransparencyChanged);
  connect(transparency, &TransparencyModel::visibleChanged, this, &LabelsViewItem::onVisibilityChanged);
  // Fills the table even for null labels, where onLabelsChanged returns before doing so.
  onColormapOrTransparencyChanged();
  onLabelsChanged();
}

LabelsViewItem::~LabelsViewItem() = default;

vtkLookupTable* LabelsViewItem::getLookupTable() const { return lookupTable_; }

void LabelsViewItem::update() { onLabelsChanged(); }

// Computes the class values afresh but uses classes_ as the last label change left it. Recolouring
// and visibility follow the build because they act on its new mappers and props.
void LabelsViewItem::rebuild3D() {
  build3D(classValues());
  onColormapOrTransparencyChanged();
  onVisibilityChanged(labels_->getTransparencyModel()->isVisible() && !stackProps_.props.empty());
}

void LabelsViewItem::clearProps() {
  colorMappers_.clear();
  threeDMappers_.clear();
  stackProps_.props.clear();
  tileProps_.props.clear();
  threeDProps_.props.clear();
  // The keys are positions in the 3-D group, so they mean nothing once that group is emptied.
  classOfThreeDProp_.clear();
}

// Gives one number per label in the same order: the labels 0, NO_CLASS, 2 become 0, -1, 2.
std::vector<double> LabelsViewItem::classValues() const {
  const auto& labelVector = labels_->getLabelVector();
  std::vector<double> values;
  values.reserve(labelVector.size());
  for (const std::size_t label : labelVector) {
    values.push_back(label == LabelsModel::NO_CLASS ? labelsViewItemNoLabel : static_cast<double>(label));
  }
  return values;
}

void LabelsViewItem::onLabelsChanged() {
  if (labels_->isNull()) {
    clearProps();
    Q_EMIT imageChanged();
    return;
  }
  // Stored before the tasks start, since build3D loops over it on another thread.
  classes_ = labels_->getClasses();
  const std::vector<double> values = classValues();
  // The tasks hold values by reference, so both must finish before this method returns. They fill
  // separate members, which lets them run side by side.
  auto task2D = std::async(std::launch::async, [this, &values] { build2D(values); });
  auto task3D = std::async(std::launch::async, [this, &values] { build3D(values); });
  task2D.get();
  task3D.get();
  onColormapOrTransparencyChanged();
  // Without any 2-D prop the item counts as hidden, whatever the model says.
  onVisibilityChanged(labels_->getTransparencyModel()->isVisible() && !stackProps_.props.empty());
  Q_EMIT imageChanged();
}

std::vector<vtkSmartPointer<vtkExtendedImageData>> LabelsViewItem::images(bool threeD,
                                                                          const std::vector<double>& values) const {
  if (model_ == nullptr || values.empty()) return {};
  const auto& registration = threeD ? model_->getRegistration() : model_->getInitialRegistration();
  if (!registration) return {};
  return buildSpotImages(values, labels_->getSpots().toVector(), registration, labelsViewItemNoLabel);
}

void LabelsViewItem::build2D(const std::vector<double>& values) {
  colorMappers_.clear();
  stackProps_.props.clear();
  tileProps_.props.clear();
  for (const auto& image : images(false, values)) {
    auto mapper = ViewItemPipelines::colorMapper(image, lookupTable_);
    mapper->Update();
    // Interpolation stays off: it would blend the colours of neighbouring classes into ones that
    // belong to no class.
    stackProps_.add(ViewItemPipelines::imageActor(mapper, image, false));
    tileProps_.add(ViewItemPipelines::imageActor(mapper, image, false));
    colorMappers_.push_back(mapper);
  }
}

void LabelsViewItem::build3D(const std::vector<double>& values) {
  if (!threeDEnabled_) return;
  // Both display modes show the same surfaces.
  threeDProps_.props.clear();
  threeDMappers_.clear();
  classOfThreeDProp_.clear();
  for (const auto& image : images(true, values)) {
    const auto cells = ViewItemPipelines::voxelCells(image, image);
    for (const std::size_t c : classes_) {
      auto threshold = vtkSmartPointer<vtkThreshold>::New();
      threshold->SetInputConnection(cells->GetOutputPort());
      threshold->SetInputArrayToProcess(0, 0, 0, vtkDataObject::FIELD_ASSOCIATION_CELLS,
                                        vtkDataSetAttributes::SCALARS);
      // Equal bounds keep the cells of exactly this class. Cells without a label hold -1 and match
      // none, as class numbers are unsigned.
      threshold->SetLowerThreshold(static_cast<double>(c));
      threshold->SetUpperThreshold(static_cast<double>(c));
      threshold->SetThresholdFunction(vtkThreshold::THRESHOLD_BETWEEN);
      // The cell count is known only after the filter has run. A class absent from this raster
      // then gets no prop.
      threshold->Update();
      if (threshold->GetOutput()->GetNumberOfCells() == 0) continue;
      const auto surface =
          ViewItemPipelines::surface(threshold->GetOutputPort(), clipMode_, clippingPlane_, lookupTable_);
      // Recorded before the add, while the group's size is still the index the new prop will get:
      // with three props present, the next is number 3.
      classOfThreeDProp_[threeDProps_.props.size()] = c;
      threeDProps_.add(surface.actor);
      threeDMappers_.push_back(surface.mapper);
    }
  }
}

void LabelsViewItem::onColormapOrTransparencyChanged() {
  const auto& classes = labels_->getClasses();
  // The range spans the class numbers: classes 1, 3 and 7 give 1 to 7. A single class 4 gives 4 to
  // 5 to avoid zero width, and no classes leave 0 to 255.
  TransparencyModel::Interval range(0, 255);
  if (classes.size() == 1) {
    const auto c = static_cast<double>(*classes.begin());
    range = TransparencyModel::Interval(c, c + 1);
  } else if (!classes.empty()) {
    range = TransparencyModel::Interval(static_cast<double>(*classes.begin()), static_cast<double>(*classes.rbegin()));
  }
  opacityFunction_ = labels_->getTransparencyModel()->getHiddenClassesOpacityFunction(range, labels_->getHiddenClasses());
  colorFunction_ = labels_->getColorMapModel()->getHighlightedColorTransferFunction(
      range, labels_->getHighlightedClasses(), labels_->getHighlightColor());
  // Comes after both functions are replaced, because the table is sampled from them.
  updateLookupTable();
}

void LabelsViewItem::updateLookupTable() {
  const float percent = labels_->getTransparencyModel()->getTransparency();
  translucent_ = !(percent == 0);
  const auto& classes = labels_->getClasses();
  std::size_t largest = 1;
  if (classes.size() == 1) {
    // Matches the upper end of the range that a single class gets in
    // onColormapOrTransparencyChanged.
    largest = *classes.begin() + 1;
  } else if (!classes.empty()) {
    largest = *classes.rbegin();
  }
  // One entry per number from 0 to largest plus one for no label. Classes 0, 1 and 3 give five
  // entries: 0 for no label and 1 to 4 for the numbers 0 to 3, the unused 2 included.
  const auto entries = static_cast<vtkIdType>(largest) + 2;
  lookupTable_->SetNumberOfTableValues(entries);
  ViewItemPipelines::setTransparentEntry(lookupTable_, 0);
  double rgb[3];
  for (vtkIdType i = 0; i + 1 < entries; ++i) {
    const auto x = static_cast<double>(i);
    colorFunction_->GetColor(x, rgb);
    lookupTable_->SetTableValue(i + 1, rgb[0], rgb[1], rgb[2], opacityFunction_->GetValue(x));
  }
  // -1 falls on entry 0 and class i on entry i + 1.
  lookupTable_->SetTableRange(-1.5, static_cast<double>(largest));
  // The mappers run again so that their output shows the new table entries.
  for (const auto& mapper : colorMappers_) mapper->Update();
  for (const auto& mapper : threeDMappers_) mapper->Update();
  // The hidden classes may have changed too, and in the 3-D view they are switched off prop by
  // prop.
  showThreeDProps();
  Q_EMIT imageChanged();
}

void LabelsViewItem::showThreeDProps() {
  const auto& hidden = labels_->getHiddenClasses();
  std::vector<bool> bits(threeDProps_.props.size());
  for (std::size_t i = 0; i < bits.size(); ++i) {
    const auto found = classOfThreeDProp_.find(i);
    const std::size_t c = found == classOfThreeDProp_.end() ? 0 : found->second;
    // A prop shows when the item is visible and its class is not hidden.
    bits[i] = visible_ && hidden.count(c) == 0;
  }
  threeDProps_.setVisibilities(bits);
}

void LabelsViewItem::onVisibilityChanged(bool b) {
  setVisible(b);
  // Must follow setVisible, which switches whole groups and would bring the surfaces of hidden
  // classes back.
  showThreeDProps();
  Q_EMIT imageChanged();
}
