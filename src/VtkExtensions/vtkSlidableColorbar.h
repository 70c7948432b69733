#pragma once

#include <boost/numeric/interval.hpp>  // the signals and slots pass m/z intervals by value
#include <QMetaObject>
#include <QObject>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <vtkSmartPointer.h>

#include "src/Model/MzImageModel.h"

class SpectraGroupModel;
class vtkAbstractWidget;
class vtkButtonWidget;
class vtkColorTransferFunction;
class vtkEventQtSlotConnect;
class vtkLookupTable;
class vtkOwnSliderRepresentation2D;
class vtkProp;
class vtkRenderWindowInteractor;
class vtkRenderer;
class vtkScalarBarActor;
class vtkSliderWidget;
class vtkTexturedButtonRepresentation2D;
class vtkWidgetRepresentation;

/// The horizontal colour scale in the lower right corner of the spatial views, for the current
/// m/z image: its colour map over the image's whole intensity range, two lower sliders for the
/// scale interval, two upper sliders for the crop interval and the "Auto" button (hot-spot
/// removal). The sliders write into the m/z image model, whose signals move them back.
class vtkSlidableColorbar : public QObject {
  Q_OBJECT

public:
  using Interval = MzImageModel::Interval;

  explicit vtkSlidableColorbar(QObject* parent = nullptr);
  ~vtkSlidableColorbar() override;

  /// Follows the model's current m/z image from now on; never null.
  void setSpectraGroupModel(SpectraGroupModel* model);
  /// Draws the scale into the renderer.
  void setRenderer(vtkRenderer* renderer);
  /// Moves the widgets to the interactor (none: they stay off).
  void setInteractor(vtkRenderWindowInteractor* interactor);
  void enable();
  /// Hides bar, sliders and button; the widgets stay switched on until the next interactor.
  void disable();
  /// Hidden while a screenshot is taken.
  void setAutoButtonVisible(bool visible);
  /// Places bar, sliders and button for the render window's size.
  void updateLayout();
  /// Shows bar, sliders and button in the renderer over a sample range of greys, without a
  /// model or an interactor: a stand-in for a bar a view will draw, whose GL set-up it makes.
  void showSample(vtkRenderer* renderer);
  /// Shows the hidden sliders and button as they stand and the bar as showSample draws it, for a
  /// frame of the bar's renderer that makes their own GL set-up (buffers, vertex arrays,
  /// textures) before they are first shown. Returns the sliders and button not in the renderer,
  /// now drawing into it, for the caller to place there; the caller takes them out again
  /// (keeping their GL resources) before endWarmUp hides them all and gives the bar back its
  /// title and table. Nothing for another renderer or a bar showing already.
  std::vector<vtkProp*> beginWarmUp(vtkRenderer* renderer);
  void endWarmUp();

  bool isEnabled() const { return enabled_; }
  double getBarWidth() const { return barWidth_; }
  MzImageModel* getCurrentModel() const { return currentModel_; }
  vtkScalarBarActor* getScalarBar() const;
  /// The table and the scale sliders' colours are brought up to date when they are looked at
  /// or the bar's renderer starts to draw: a view that is not drawn never builds them.
  vtkLookupTable* getLookupTable() const;
  vtkSliderWidget* getScaleLowerSlider() const;
  vtkSliderWidget* getScaleUpperSlider() const;
  vtkSliderWidget* getCropLowerSlider() const;
  vtkSliderWidget* getCropUpperSlider() const;
  vtkButtonWidget* getAutoButton() const;

Q_SIGNALS:
  /// The bar changed: the view renders again.
  void updateView();

public Q_SLOTS:
  void onIntensityCropIntervalChanged(MzImageModel::Interval interval);
  void onIntensityScaleIntervalChanged(MzImageModel::Interval interval);
  void onIntensityIntervalChanged(MzImageModel::Interval interval);
  void onColormapChanged();
  void onCurrentMzImageModelChanged();
  void onMzImageModelDestroyed();
  void onMzRangeChanged();
  void onAutoButtonPressed();
  void onSpectraGroupChanged();
  void onMzModelVisibilityChanged();
  void onCurrentModelDestroyed();
  void onMinimalIntervalWidthChanged();
  void onBottomLeftSliderMove();
  void onBottomRightSliderMove();
  void onTopLeftSliderMove();
  void onTopRightSliderMove();

private:
  struct Slider {
    vtkSmartPointer<vtkOwnSliderRepresentation2D> representation;
    vtkSmartPointer<vtkSliderWidget> widget;
  };

  /// Whether bar, sliders and button show: a visible current image with data, the bar enabled.
  bool isShowing() const;
  void updateVisibility();
  /// The same interactor again: the widgets' representations go back into the renderer.
  void reattachWidgets();
  std::array<vtkAbstractWidget*, 5> widgets() const;
  /// Notes the colours the table is to hold from now on; refreshColours fills it.
  void updateLookupTable();
  void updateSliderColors();
  /// Fills the table and colours the scale sliders as last asked for, if not done yet.
  void refreshColours() const;
  void onRendererStart() { refreshColours(); }
  void setWidgetsEnabled(bool enabled);
  /// [lower, upper] of the dragged pair, the other bound moved beyond the dragged one.
  Interval draggedInterval(const Slider& lower, const Slider& upper, bool lowerDragged) const;
  static void disconnectAll(std::vector<QMetaObject::Connection>& connections);

  unsigned long long rightMargin_ = 24;
  unsigned long long bottomMargin_ = 32;
  unsigned long long handleLength_ = 16;
  unsigned long long handleWidth_ = 16;
  unsigned long long barHeight_ = 52;
  SpectraGroupModel* spectraGroupModel_ = nullptr;
  double barWidth_ = 0;
  double barWidthFraction_ = 0.25;
  bool enabled_ = false;
  bool layingOut_ = false;
  MzImageModel* currentModel_ = nullptr;
  vtkSmartPointer<vtkRenderer> renderer_;
  vtkSmartPointer<vtkRenderWindowInteractor> interactor_;
  Slider scaleLower_;
  Slider scaleUpper_;
  Slider cropLower_;
  Slider cropUpper_;
  vtkSmartPointer<vtkTexturedButtonRepresentation2D> buttonRepresentation_;
  vtkSmartPointer<vtkButtonWidget> button_;
  vtkSmartPointer<vtkScalarBarActor> scalarBar_;
  vtkSmartPointer<vtkEventQtSlotConnect> connector_;
  vtkSmartPointer<vtkLookupTable> lookupTable_;
  // The colour map over the data range the table is to show, until refreshColours fills it.
  mutable vtkSmartPointer<vtkColorTransferFunction> tableColours_;
  double tableLower_ = 0;
  double tableUpper_ = 0;
  mutable bool sliderColorsStale_ = false;
  unsigned long renderStartObserver_ = 0;
  // The representations' renderers before a warm-up: none until their widgets are first on.
  std::vector<std::pair<vtkWidgetRepresentation*, vtkRenderer*>> warmUpRenderers_;
  std::string warmUpTitle_;
  bool warmingUp_ = false;
  std::vector<QMetaObject::Connection> groupConnections_;
  std::vector<QMetaObject::Connection> currentConnections_;
};
