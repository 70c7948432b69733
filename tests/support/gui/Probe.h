/*
 * Opens a view's protected members to tests by deriving from the view and handing out its own
 * pointers and flags. The inherited constructors let a test build the probe just as it would the
 * view. Nothing is copied or owned here, so what an accessor returns belongs to the view's state
 * at that moment.
 */
#pragma once

#include <array>

// Forward declarations are enough to pass the pointers on; a test that calls through one includes
// the class's header itself.
class OverviewWidget;
class QAction;
class QComboBox;
class QTimer;
class QToolBar;
class QWidget;
class QVTKOpenGLNativeWidget;
class vtkCamera;
class vtkImplicitPlaneRepresentation;
class vtkRenderWindow;
class vtkRenderWindowInteractor;
class vtkRenderer;
class vtkTextActor;

namespace tavri::test {

/// A view with the protected members its tests look at in reach. Each accessor compiles only
/// where it is used, so one view's accessors need not exist in another.
template <typename View>
class Probe : public View {
public:
  using View::View;

  // Every spatial view.
  vtkRenderer* renderer() const { return this->renderer_; }
  // VTK creates a camera here when the renderer has none yet, so asking can itself change the
  // renderer. The "this->" puts the lookup of the member off until the accessor is instantiated.
  vtkCamera* camera() const { return this->renderer_->GetActiveCamera(); }
  vtkRenderWindow* screenWindow() const { return this->renderWidget_->renderWindow(); }
  QVTKOpenGLNativeWidget* renderWidget() const { return this->renderWidget_; }
  vtkRenderWindowInteractor* interactor() const { return this->interactor_; }
  vtkTextActor* frameRateText() const { return this->frameRateText_; }
  QAction* autoRotateAction() const { return this->autoRotateAction_; }
  bool timerRunning() const { return this->animationTimer_.isActive(); }
  bool renderedOnce() const { return this->renderedOnce_; }

  // The views of spectra.
  QToolBar* toolbar() const { return this->toolbar_; }
  QComboBox* denoisingBox() const { return this->denoisingComboBox_; }
  QAction* colorbarAction() const { return this->colorbarAction_; }
  // A reference into the view: it follows later cursor moves, so copy it to compare before and
  // after.
  const std::array<double, 3>& cursorWorld() const { return this->cursorWorldPosition_; }
  QAction* borderAction() const { return this->regionBorderAction_; }

  // The 3D view.
  QComboBox* displayModeBox() const { return this->displayModeBox_; }
  QAction* clipAction() const { return this->clipAction_; }
  QAction* sliceAction() const { return this->sliceAction_; }
  QAction* planeLinesAction() const { return this->planeLinesAction_; }
  QAction* stereoAction() const { return this->stereoAction_; }
  QAction* transparencyAction() const { return this->transparencyAction_; }
  vtkImplicitPlaneRepresentation* plane() const { return this->planeRepresentation_; }
  bool planeShown() const { return this->planeWidget_->GetEnabled() != 0; }
  // IsItemPresent gives the place in the list counted from one, and 0 when absent: a text that is
  // second gives 2, hence the comparison.
  bool warningShown() const { return this->renderer_->GetActors2D()->IsItemPresent(this->warningText_) != 0; }
  bool warningIconShown() const { return this->renderer_->GetActors2D()->IsItemPresent(this->warningIcon_) != 0; }

  // The stack view.
  QAction* polygonAction() const { return this->polygonAction_; }
  QAction* explodeAction() const { return this->explodeAction_; }
  QAction* scaleAction() const { return this->scaleAction_; }
  QAction* fillingAction() const { return this->regionFillingAction_; }
  QTimer* explodeTimer() const { return this->explodeTimer_; }
  OverviewWidget* overview() const { return this->overview_; }
  QAction* overviewAction() const { return this->overviewAction_; }
  bool drawing() const { return this->drawer_ != nullptr; }
  // Reads the actor's visibility switch only, not whether a frame has been drawn since it was set.
  bool rectangleShown() const { return this->selectionRectangle_.getActor()->GetVisibility() != 0; }
  QWidget* gameView() const { return this->gameView_.data(); }
};

}  // namespace tavri::test
