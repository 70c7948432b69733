/*
 * Draws a horizontal intensity scale for the current m/z image and lets the user drag the bounds
 * of its scale and crop intervals. Changes in the model arrive through slots that set slider
 * ranges and values, title and colours; a drag goes the other way, writing an interval into the
 * model, whose change signal then brings the handles into line. Colours are built late: slots note
 * a transfer function and a stale flag, and refreshColours does the work when the renderer starts
 * drawing or a getter asks. Outside samples and warm-ups, isShowing decides what is visible.
 */
#include "src/VtkExtensions/vtkSlidableColorbar.h"

#include <QImage>
#include <QSignalBlocker>
#include <QString>
#include <boost/numeric/interval.hpp>

#include <vtkAbstractWidget.h>
#include <vtkButtonWidget.h>
#include <vtkColorTransferFunction.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkProperty2D.h>
#include <vtkQImageToImageSource.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkSliderWidget.h>
#include <vtkTextProperty.h>
#include <vtkTexturedButtonRepresentation2D.h>
#include <vtkWidgetRepresentation.h>

#include <string>

#include "Common/MzIntervalDisplay.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/VtkExtensions/vtkOwnScalarBarActor.h"
#include "src/VtkExtensions/vtkOwnSliderRepresentation2D.h"

namespace {

const char* const slidableColorbarTitle = "Intensity [arb. unit]";

// The bar's title over an image of the m/z range, written as the application writes m/z ranges
// (without an application, in Daltons to three places).
std::string slidableColorbarImageTitle(const MzImageModel::Range& range, const TavriLabModel* application) {
  QString title = QString(slidableColorbarTitle) + " ";
  // An empty range adds nothing, so the title is then just the fixed text and its trailing space.
  if (!range.empty()) {
    const auto unit = application ? application->getIntervalWidth().getUnit() : tavri::ms::QuantityUnit::DALTON;
    title += MzIntervalDisplay(range, unit, application ? application->getDisplayPrecision() : 3).toString();
  }
  // VTK reads its text as UTF-8, so the title is converted explicitly, not through the local 8-bit
  // encoding.
  return title.toUtf8().toStdString();
}

// A stand-in's title, an image's at m/z 300: the bar's font is fitted to it at the sizes an
// image's title meets, whose glyphs are then loaded before the first image.
std::string slidableColorbarSampleTitle(const SpectraGroupModel* model) {
  // The range holds a single interval, 0.5 wide and centred on 300. Without a group model the null
  // application makes the title fall back to Daltons and three decimals.
  const MzImageModel::Range range{MzImageModel::Interval(299.75, 300.25)};
  return slidableColorbarImageTitle(range, model == nullptr ? nullptr : model->getModel());
}

// A stand-in's range of greys.
void slidableColorbarFillSample(vtkLookupTable* table) {
  // Dividing by 255, not 256, makes both ends exact: entry 0 is black, entry 255 is white, and
  // entry 51 is 0.2 in each channel. The table range 0 to 1 matches the slider range that
  // showSample sets.
  table->SetNumberOfTableValues(256);
  for (vtkIdType b = 0; b < 256; ++b) {
    const double grey = static_cast<double>(b) / 255.0;
    table->SetTableValue(b, grey, grey, grey, 1.0);
  }
  table->SetTableRange(0, 1);
}

}  // namespace

vtkSlidableColorbar::vtkSlidableColorbar(QObject* parent)
    : QObject(parent),
      buttonRepresentation_(vtkSmartPointer<vtkTexturedButtonRepresentation2D>::New()),
      button_(vtkSmartPointer<vtkButtonWidget>::New()),
      scalarBar_(vtkSmartPointer<vtkOwnScalarBarActor>::New()),
      connector_(vtkSmartPointer<vtkEventQtSlotConnect>::New()),
      lookupTable_(vtkSmartPointer<vtkLookupTable>::New()) {
  scalarBar_->SetTitle(slidableColorbarTitle);
  scalarBar_->GetTitleTextProperty()->SetColor(0.86, 0.86, 0.86);
  scalarBar_->SetMaximumHeightInPixels(128);
  scalarBar_->SetHeight(0.9);
  scalarBar_->SetNumberOfLabels(0);
  scalarBar_->SetLabelFormat("%.g");
  scalarBar_->SetOrientationToHorizontal();
  scalarBar_->PickableOff();
  scalarBar_->VisibilityOff();
  // The bar keeps this one table object for its normal life. refreshColours rewrites the entries
  // in place, and endWarmUp hands the same object back after the sample table.
  scalarBar_->SetLookupTable(lookupTable_);
  // updateLayout passes pixels. In the normalized coordinates VTK starts with, a value such as 32
  // would mean 32 times the viewport's size.
  scalarBar_->GetPositionCoordinate()->SetCoordinateSystemToDisplay();
  scalarBar_->GetPosition2Coordinate()->SetCoordinateSystemToDisplay();

  for (Slider* slider : {&scaleLower_, &scaleUpper_, &cropLower_, &cropUpper_}) {
    const bool crop = slider == &cropLower_ || slider == &cropUpper_;
    slider->representation = vtkSmartPointer<vtkOwnSliderRepresentation2D>::New();
    auto& representation = *slider->representation;
    representation.GetPoint1Coordinate()->SetCoordinateSystemToDisplay();
    representation.GetPoint2Coordinate()->SetCoordinateSystemToDisplay();
    // The crop pair keeps its grey and is told apart by the inverted marker, while refreshColours
    // later recolours the scale pair.
    const double grey = crop ? 0.75 : 1.0;
    representation.GetSliderProperty()->SetColor(grey, grey, grey);
    representation.GetSelectedProperty()->SetColor(1, 0, 0);
    // With no end caps and no tube just the handle is drawn, and the colour bar itself serves as
    // the track.
    representation.SetEndCapLength(0);
    representation.SetTubeWidth(0);
    representation.SetSliderWidth(0.025);
    representation.SetSliderLength(0.0125);
    representation.SetLabelHeight(1);
    representation.GetLabelProperty()->SetColor(0.86, 0.86, 0.86);
    representation.SetInvertedMarker(crop);
    slider->widget = vtkSmartPointer<vtkSliderWidget>::New();
    slider->widget->SetRepresentation(slider->representation);
    slider->widget->SetAnimationModeToAnimate();
  }

  QImage autoImage(":/Toolbars/Auto");
  auto autoSource = vtkSmartPointer<vtkQImageToImageSource>::New();
  autoSource->SetQImage(&autoImage);
  // The source reads the image through the pointer it was given, so it has to run while autoImage
  // still exists, before its output is copied.
  autoSource->Update();
  auto texture = vtkSmartPointer<vtkImageData>::New();
  texture->DeepCopy(autoSource->GetOutput());  // the QImage goes out of scope
  // With a single state a press wraps round to the same state, yet StateChangedEvent is still
  // raised: the widget works as a push button.
  buttonRepresentation_->SetNumberOfStates(1);
  buttonRepresentation_->SetButtonTexture(0, texture);
  // A factor of 1 keeps the bounds updateLayout passes to PlaceWidget as they are, without scaling
  // them about their centre.
  buttonRepresentation_->SetPlaceFactor(1);
  button_->SetRepresentation(buttonRepresentation_);

  connector_->Connect(button_, vtkCommand::StateChangedEvent, this, SLOT(onAutoButtonPressed()));
  // The widgets raise InteractionEvent while the user drags. Setting a value on a representation
  // raises none, so handles moved by the model's signals do not come back as drags.
  connector_->Connect(scaleLower_.widget, vtkCommand::InteractionEvent, this, SLOT(onBottomLeftSliderMove()));
  connector_->Connect(scaleUpper_.widget, vtkCommand::InteractionEvent, this, SLOT(onBottomRightSliderMove()));
  connector_->Connect(cropLower_.widget, vtkCommand::InteractionEvent, this, SLOT(onTopLeftSliderMove()));
  connector_->Connect(cropUpper_.widget, vtkCommand::InteractionEvent, this, SLOT(onTopRightSliderMove()));
}

vtkSlidableColorbar::~vtkSlidableColorbar() {
  // No widget event may reach a half-destroyed bar.
  connector_->Disconnect();
  // The renderer is reference-counted and can outlive this object, while its observer holds a
  // plain pointer to it. Left in place, the next StartEvent would call into freed memory.
  if (renderer_) renderer_->RemoveObserver(renderStartObserver_);
}

vtkScalarBarActor* vtkSlidableColorbar::getScalarBar() const { return scalarBar_; }
vtkLookupTable* vtkSlidableColorbar::getLookupTable() const {
  refreshColours();
  return lookupTable_;
}
vtkSliderWidget* vtkSlidableColorbar::getScaleLowerSlider() const {
  refreshColours();
  return scaleLower_.widget;
}
vtkSliderWidget* vtkSlidableColorbar::getScaleUpperSlider() const {
  refreshColours();
  return scaleUpper_.widget;
}
// The crop handles take no colour from the table, so unlike the scale sliders they need no refresh
// before they are handed out.
vtkSliderWidget* vtkSlidableColorbar::getCropLowerSlider() const { return cropLower_.widget; }
vtkSliderWidget* vtkSlidableColorbar::getCropUpperSlider() const { return cropUpper_.widget; }
vtkButtonWidget* vtkSlidableColorbar::getAutoButton() const { return button_; }

// Connections are kept as handles because they come from several senders, such as an image, its
// colour map and its transparency model. Disconnecting a handle whose sender is already gone does
// no harm, so this also works after an image was destroyed.
void vtkSlidableColorbar::disconnectAll(std::vector<QMetaObject::Connection>& connections) {
  for (const auto& connection : connections) disconnect(connection);
  connections.clear();
}

void vtkSlidableColorbar::setSpectraGroupModel(SpectraGroupModel* model) {
  // The old group's connections go first, otherwise it would still drive the bar alongside the new
  // one.
  disconnectAll(groupConnections_);
  spectraGroupModel_ = model;
  groupConnections_.push_back(connect(spectraGroupModel_, &SpectraGroupModel::spectraGroupChanged, this,
                                      &vtkSlidableColorbar::onSpectraGroupChanged));
  groupConnections_.push_back(connect(&spectraGroupModel_->getMzImageModels(), &ModelListBase::currentChanged, this,
                                      &vtkSlidableColorbar::onCurrentMzImageModelChanged));
  if (TavriLabModel* application = spectraGroupModel_->getModel()) {
    groupConnections_.push_back(connect(application, &TavriLabModel::intervalWidthChanged, this,
                                        &vtkSlidableColorbar::onMinimalIntervalWidthChanged));
  }
  // No signal reports the state the group is already in, so its current image is taken over by
  // hand.
  onCurrentMzImageModelChanged();
  updateVisibility();
}

void vtkSlidableColorbar::setRenderer(vtkRenderer* renderer) {
  // The observer moves only when the renderer really changes, so repeated calls with the same
  // renderer do not pile up observers.
  if (renderer != renderer_) {
    if (renderer_) renderer_->RemoveObserver(renderStartObserver_);
    renderStartObserver_ = 0;
    // Before any prop draws: the bar and the sliders read the colours then.
    if (renderer)
      renderStartObserver_ = renderer->AddObserver(vtkCommand::StartEvent, this, &vtkSlidableColorbar::onRendererStart);
  }
  renderer_ = renderer;
  // Runs for an unchanged renderer as well, so that a bar taken out of it comes back.
  if (renderer_) renderer_->AddActor2D(scalarBar_);
}

void vtkSlidableColorbar::setInteractor(vtkRenderWindowInteractor* interactor) {
  if (interactor != nullptr && interactor == interactor_) {
    reattachWidgets();
    return;
  }
  // The widgets are switched off while they still know the old interactor and renderer, so that
  // they let go of both before the new one is set. interactor_ must be set before
  // updateVisibility, as isShowing tests it.
  setWidgetsEnabled(false);
  interactor_ = interactor;
  for (Slider* slider : {&scaleLower_, &scaleUpper_, &cropLower_, &cropUpper_})
    slider->widget->SetInteractor(interactor);
  button_->SetInteractor(interactor);
  updateVisibility();
}

void vtkSlidableColorbar::reattachWidgets() {
  // The views collect their props again at every image. A widget that stays on in the same
  // renderer only needs its representation back, placed last as switching it off and on would
  // place it; that saves every widget's event bindings and a rebuild of its representation.
  const bool show = isShowing();
  for (vtkAbstractWidget* widget : widgets()) {
    if (!show) {
      widget->SetEnabled(false);
    } else if (widget->GetEnabled() != 0 && widget->GetCurrentRenderer() == renderer_ && renderer_ != nullptr) {
      vtkWidgetRepresentation* representation = widget->GetRepresentation();
      // Adding a prop that is already present leaves it where it is in the list. Removing it first
      // puts it at the end, to be drawn after the others.
      if (renderer_->HasViewProp(representation)) renderer_->RemoveViewProp(representation);
      renderer_->AddViewProp(representation);
    } else {
      // Switching on a widget that is already on does nothing, so it is switched off first to make
      // it find its renderer and bind its events anew.
      widget->SetEnabled(false);
      widget->SetEnabled(true);
    }
  }
  updateVisibility();
}

std::array<vtkAbstractWidget*, 5> vtkSlidableColorbar::widgets() const {
  return {scaleLower_.widget, scaleUpper_.widget, cropLower_.widget, cropUpper_.widget, button_};
}

void vtkSlidableColorbar::setWidgetsEnabled(bool enabled) {
  for (Slider* slider : {&scaleLower_, &scaleUpper_, &cropLower_, &cropUpper_}) slider->widget->SetEnabled(enabled);
  button_->SetEnabled(enabled);
}

void vtkSlidableColorbar::enable() {
  // Placed before it is shown, so that the parts appear where the present window size puts them.
  updateLayout();
  enabled_ = true;
  updateVisibility();
}

void vtkSlidableColorbar::disable() {
  enabled_ = false;
  updateVisibility();
}

void vtkSlidableColorbar::setAutoButtonVisible(bool visible) {
  // A disabled bar ignores a request to show the button, whereas a request to hide it is carried
  // out in either state.
  if (visible) {
    if (!enabled_) return;
    button_->On();
  } else {
    button_->Off();
  }
  updateLayout();
}

void vtkSlidableColorbar::updateLayout() {
  // updateSliderColors below emits updateView, and a view that answers by laying out again would
  // recurse without layingOut_. Without a render window there is no size to work from.
  if (layingOut_ || !renderer_ || renderer_->GetRenderWindow() == nullptr) return;
  layingOut_ = true;
  const int* size = renderer_->GetRenderWindow()->GetSize();
  const double width = size[0];
  const double height = size[1];
  // For a window of 1200 by 800 the bar width is 300. The button then gets x from 835 to 900 and y
  // from 34 to 50, and the colour bar starts at (876, 32) with an extent of 304 by 52.
  barWidth_ = width * barWidthFraction_;
  const double e = barWidth_;
  const auto right = static_cast<double>(rightMargin_);
  const auto bottom = static_cast<double>(bottomMargin_);
  const auto handleLength = static_cast<double>(handleLength_);
  const auto handleWidth = static_cast<double>(handleWidth_);
  const auto barHeight = static_cast<double>(barHeight_);

  double buttonBounds[6] = {width - (e + 65), width - e, bottom + 2, bottom + 18, 0, 0};
  buttonRepresentation_->PlaceWidget(buttonBounds);

  scalarBar_->SetPosition(width - e - right, bottom);
  scalarBar_->SetPosition2(e + 4, barHeight);

  // The track starts half a handle left of the bar. In the 1200 by 800 window it runs from 868 to
  // 1176, at y 32 for the scale pair and at 32 + 52 - 16 = 68 for the crop pair.
  const double left = width - right - e - handleLength / 2;
  for (Slider* slider : {&scaleLower_, &scaleUpper_}) {
    slider->representation->GetPoint1Coordinate()->SetValue(left, bottom);
    slider->representation->GetPoint2Coordinate()->SetValue(width - right, bottom);
  }
  const double top = bottom + barHeight - handleWidth;
  for (Slider* slider : {&cropLower_, &cropUpper_}) {
    slider->representation->GetPoint1Coordinate()->SetValue(left, top);
    slider->representation->GetPoint2Coordinate()->SetValue(width - right, top);
  }
  for (Slider* slider : {&scaleLower_, &scaleUpper_, &cropLower_, &cropUpper_}) {
    // Handle sizes are fractions of the window, so they are worked out again at each layout to
    // stay 16 pixels: 16 / 1200 is about 0.013 of the width, 16 / 800 is 0.02 of the height.
    slider->representation->SetSliderLength(handleLength / width);
    slider->representation->SetSliderWidth(handleWidth / height);
  }
  updateSliderColors();
  layingOut_ = false;
}

void vtkSlidableColorbar::showSample(vtkRenderer* renderer) {
  setRenderer(renderer);
  // Drops a colour map still waiting to be filled in; refreshColours would otherwise overwrite the
  // sample greys at the first frame.
  tableColours_ = nullptr;
  slidableColorbarFillSample(lookupTable_);
  scalarBar_->SetTitle(slidableColorbarSampleTitle(spectraGroupModel_).c_str());
  scalarBar_->SetVisibility(true);
  for (Slider* slider : {&scaleLower_, &scaleUpper_, &cropLower_, &cropUpper_}) {
    slider->representation->SetRange(0, 1);
    slider->representation->SetValue(slider == &scaleLower_ || slider == &cropLower_ ? 0 : 1);
    // No widget is switched on here to give the representation its renderer or add it there, so
    // both are done by hand. The renderer must not be null.
    slider->representation->SetRenderer(renderer);
    slider->representation->SetVisibility(true);
    renderer->AddViewProp(slider->representation);
  }
  buttonRepresentation_->SetRenderer(renderer);
  buttonRepresentation_->SetVisibility(true);
  renderer->AddViewProp(buttonRepresentation_);
  updateLayout();
}

std::vector<vtkProp*> vtkSlidableColorbar::beginWarmUp(vtkRenderer* renderer) {
  std::vector<vtkProp*> added;
  if (warmingUp_ || renderer == nullptr || renderer != renderer_ || !renderer->HasViewProp(scalarBar_) || isShowing())
    return added;
  warmingUp_ = true;
  for (vtkAbstractWidget* widget : widgets()) {
    vtkWidgetRepresentation* representation = widget->GetRepresentation();
    // The former renderer, possibly null, is remembered so that endWarmUp can put it back and the
    // widgets find their representations as they left them.
    warmUpRenderers_.emplace_back(representation, representation->GetRenderer());
    representation->SetRenderer(renderer_);
    representation->SetVisibility(true);
    if (!renderer_->HasViewProp(representation)) added.push_back(representation);
  }
  // The bar draws as a sample does: its title's font is then fitted to a title as long as an
  // image's, and its own title and table are left as they are.
  const char* title = scalarBar_->GetTitle();
  // Copied because SetTitle below releases the string the pointer refers to.
  warmUpTitle_ = title == nullptr ? std::string() : std::string(title);
  auto sampleTable = vtkSmartPointer<vtkLookupTable>::New();
  slidableColorbarFillSample(sampleTable);
  // A separate table leaves lookupTable_ and any colours still waiting for it untouched by the
  // sample.
  scalarBar_->SetLookupTable(sampleTable);
  scalarBar_->SetTitle(slidableColorbarSampleTitle(spectraGroupModel_).c_str());
  scalarBar_->SetVisibility(true);
  return added;
}

void vtkSlidableColorbar::endWarmUp() {
  if (!warmingUp_) return;
  warmingUp_ = false;
  for (const auto& [representation, renderer] : warmUpRenderers_) representation->SetRenderer(renderer);
  warmUpRenderers_.clear();
  scalarBar_->SetLookupTable(lookupTable_);
  scalarBar_->SetTitle(warmUpTitle_.c_str());
  // Comes last and goes by isShowing: the parts are hidden again unless the bar has become due to
  // show in the meantime.
  updateVisibility();
}

bool vtkSlidableColorbar::isShowing() const {
  MzImageModel* current =
      spectraGroupModel_ == nullptr ? nullptr : spectraGroupModel_->getMzImageModels().getCurrentModel();
  // The null tests stand before the calls that depend on them. An interactor is required because
  // updateVisibility switches the widgets on, which VTK cannot do without one.
  return spectraGroupModel_ != nullptr && !spectraGroupModel_->isNull() && current != nullptr && enabled_ &&
         interactor_ != nullptr && current->hasData() && current->getTransparencyModel()->isVisible();
}

void vtkSlidableColorbar::updateVisibility() {
  const bool show = isShowing();
  // Widgets are switched on here but not off: hiding clears just the visibility flags, so showing
  // again needs no new event bindings. Switching off is left to setInteractor.
  if (show) setWidgetsEnabled(true);
  scalarBar_->SetVisibility(show);
  for (Slider* slider : {&scaleLower_, &scaleUpper_, &cropLower_, &cropUpper_}) {
    slider->representation->SetVisibility(show);
  }
  buttonRepresentation_->SetVisibility(show);
}

void vtkSlidableColorbar::onCurrentMzImageModelChanged() {
  disconnectAll(currentConnections_);
  currentModel_ = spectraGroupModel_->getMzImageModels().getCurrentModel();
  if (currentModel_ != nullptr) {
    // The range goes before the values because a VTK slider clamps its value to its range. After
    // an image of 0 to 100, an upper bound of 4000 set first would end up at 100.
    onIntensityIntervalChanged(currentModel_->getIntensityInterval());
    onIntensityCropIntervalChanged(currentModel_->getIntensityCropInterval());
    onIntensityScaleIntervalChanged(currentModel_->getIntensityScaleInterval());
    onColormapChanged();
    onMzRangeChanged();
    auto& connections = currentConnections_;
    // Qt calls slots in the order they were connected. This one clears currentModel_ before
    // onMzImageModelDestroyed, connected last, works out the visibility.
    connections.push_back(
        connect(currentModel_, &QObject::destroyed, this, &vtkSlidableColorbar::onCurrentModelDestroyed));
    connections.push_back(connect(currentModel_, &MzImageModel::intensityCropIntervalChanged, this,
                                  &vtkSlidableColorbar::onIntensityCropIntervalChanged));
    connections.push_back(connect(currentModel_, &MzImageModel::intensityScaleIntervalChanged, this,
                                  &vtkSlidableColorbar::onIntensityScaleIntervalChanged));
    connections.push_back(connect(currentModel_, &MzImageModel::intensityIntervalChanged, this,
                                  &vtkSlidableColorbar::onIntensityIntervalChanged));
    connections.push_back(
        connect(currentModel_, &MzImageModel::instensitiesChanged, this, &vtkSlidableColorbar::onMzRangeChanged));
    connections.push_back(connect(currentModel_->getColorMapModel(), &ColorMapModel::colorMapChanged, this,
                                  &vtkSlidableColorbar::onColormapChanged));
    connections.push_back(connect(currentModel_->getTransparencyModel(), &TransparencyModel::visibleChanged, this,
                                  &vtkSlidableColorbar::onMzModelVisibilityChanged));
    connections.push_back(
        connect(currentModel_, &QObject::destroyed, this, &vtkSlidableColorbar::onMzImageModelDestroyed));
  }
  updateVisibility();
}

void vtkSlidableColorbar::onIntensityIntervalChanged(MzImageModel::Interval interval) {
  // An interval without width would give the sliders no track to move along, so it is ignored and
  // the former range stays.
  if (boost::numeric::width(interval) == 0) return;
  const QSignalBlocker blocker(this);
  for (Slider* slider : {&scaleLower_, &scaleUpper_, &cropLower_, &cropUpper_})
    slider->representation->SetRange(interval.lower(), interval.upper());
}

void vtkSlidableColorbar::onIntensityCropIntervalChanged(MzImageModel::Interval interval) {
  if (boost::numeric::width(interval) == 0) return;
  {
    const QSignalBlocker blocker(this);
    cropLower_.representation->SetValue(interval.lower());
    cropUpper_.representation->SetValue(interval.upper());
  }
  // Outside the blocker's scope on purpose: updateLayout emits updateView, which the blocker would
  // swallow, and the view would not redraw.
  updateLayout();
}

void vtkSlidableColorbar::onIntensityScaleIntervalChanged(MzImageModel::Interval interval) {
  if (boost::numeric::width(interval) == 0) return;
  {
    const QSignalBlocker blocker(this);
    scaleLower_.representation->SetValue(interval.lower());
    scaleUpper_.representation->SetValue(interval.upper());
  }
  // The colours depend on the scale interval and not on the crop interval, so this slot notes a
  // new table while the crop slot does not. updateLookupTable emits nothing itself; the call after
  // it asks for the redraw.
  updateLookupTable();
  updateSliderColors();
}

void vtkSlidableColorbar::updateLookupTable() {
  if (currentModel_ == nullptr) return;
  // A new image sets its scale and its colour map one after the other, and the hidden views'
  // bars are not drawn at all: the table is filled once, when it is needed.
  tableColours_ =
      currentModel_->getColorMapModel()->getColorTransferFunction(currentModel_->getIntensityScaleInterval());
  // The transfer function is made for the scale interval, but the table spans the whole intensity
  // interval, so the bar shows where the scale bounds lie within the data.
  tableLower_ = currentModel_->getIntensityInterval().lower();
  tableUpper_ = currentModel_->getIntensityInterval().upper();
  sliderColorsStale_ = true;
}

void vtkSlidableColorbar::updateSliderColors() {
  // The flag is set before the signal, because a view may render while the signal is being handled
  // and must then find the colours marked as stale.
  sliderColorsStale_ = true;
  Q_EMIT updateView();
}

void vtkSlidableColorbar::refreshColours() const {
  if (tableColours_) {
    const double lo = tableLower_;
    const double hi = tableUpper_;
    // 256 samples have 255 gaps, so both ends are hit: for data from 0 to 510 the step is 2, entry
    // 0 takes the colour at 0 and entry 255 the colour at 510.
    const double step = (hi - lo) / 255.0;
    lookupTable_->SetNumberOfTableValues(256);
    double rgb[3];
    for (vtkIdType b = 0; b < 256; ++b) {
      tableColours_->GetColor(lo + static_cast<double>(b) * step, rgb);
      lookupTable_->SetTableValue(b, rgb[0], rgb[1], rgb[2], 1.0);
    }
    lookupTable_->SetTableRange(lo, hi);
    // Releasing the function marks the table as filled, so later frames skip the loop until
    // updateLookupTable notes a new one. The member is mutable because const getters come through
    // here.
    tableColours_ = nullptr;
  }
  // Tested apart from the table, since a new layout marks the handles stale without a new colour
  // map. The table is filled first because the handles read their colours from it.
  if (!sliderColorsStale_) return;
  sliderColorsStale_ = false;
  double rgb[3];
  lookupTable_->GetColor(0, rgb);
  scaleLower_.representation->GetSliderProperty()->SetColor(rgb);
  lookupTable_->GetColor(255, rgb);
  scaleUpper_.representation->GetSliderProperty()->SetColor(rgb);
}

void vtkSlidableColorbar::onColormapChanged() {
  updateLookupTable();
  updateSliderColors();
}

void vtkSlidableColorbar::onMzRangeChanged() {
  if (currentModel_ != nullptr) {
    const std::string title = slidableColorbarImageTitle(currentModel_->getMzRange(), spectraGroupModel_->getModel());
    scalarBar_->SetTitle(title.c_str());
  }
  // New intensities also lead here, and they can change whether the image has data, on which
  // isShowing depends.
  updateVisibility();
}

// The title writes the m/z range in the unit of the interval width, so a change of that width
// means writing the title again.
void vtkSlidableColorbar::onMinimalIntervalWidthChanged() { onMzRangeChanged(); }

void vtkSlidableColorbar::onSpectraGroupChanged() { updateVisibility(); }

void vtkSlidableColorbar::onMzModelVisibilityChanged() { updateVisibility(); }

void vtkSlidableColorbar::onMzImageModelDestroyed() { updateVisibility(); }

// From here on the drag and button slots find null and return, until another image becomes
// current.
void vtkSlidableColorbar::onCurrentModelDestroyed() { currentModel_ = nullptr; }

void vtkSlidableColorbar::onAutoButtonPressed() {
  if (currentModel_ != nullptr) currentModel_->resetIntensityScaleInterval(true);
}

vtkSlidableColorbar::Interval vtkSlidableColorbar::draggedInterval(const Slider& lower, const Slider& upper,
                                                                   bool lowerDragged) const {
  // The dragged bound stays; the other one never crosses it but sits a 256th of the data beyond.
  const double step = boost::numeric::width(currentModel_->getIntensityInterval()) / 256.0;
  double l = lower.representation->GetValue();
  double u = upper.representation->GetValue();
  if (lowerDragged && u < l) u = l + step;
  if (!lowerDragged && l > u) l = u - step;
  return {l, u};
}

void vtkSlidableColorbar::onBottomLeftSliderMove() {
  if (currentModel_ == nullptr) return;
  // The handle that was pushed along is not moved here. The model's change signal reaches
  // onIntensityScaleIntervalChanged, which sets both handles and notes the new colours.
  currentModel_->setIntensityScaleInterval(draggedInterval(scaleLower_, scaleUpper_, true));
}

void vtkSlidableColorbar::onBottomRightSliderMove() {
  if (currentModel_ == nullptr) return;
  currentModel_->setIntensityScaleInterval(draggedInterval(scaleLower_, scaleUpper_, false));
}

void vtkSlidableColorbar::onTopLeftSliderMove() {
  if (currentModel_ == nullptr) return;
  // Takes the same way round through onIntensityCropIntervalChanged, which lays the bar out again
  // but leaves the colour table alone.
  currentModel_->setIntensityCropInterval(draggedInterval(cropLower_, cropUpper_, true));
}

void vtkSlidableColorbar::onTopRightSliderMove() {
  if (currentModel_ == nullptr) return;
  currentModel_->setIntensityCropInterval(draggedInterval(cropLower_, cropUpper_, false));
}
