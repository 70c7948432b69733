#pragma once

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vtkSmartPointer.h>

#include <memory>

class QAction;
class QToolBar;
class QVBoxLayout;
class QVTKOpenGLNativeWidget;
class vtkEventQtSlotConnect;
class vtkImageData;
class vtkInteractorStyleTrackballCamera;
class vtkObject;
class vtkRenderWindowInteractor;
class vtkRenderer;
class vtkTextActor;
namespace Ui {
class AbstractVtkView;
}
namespace tavri::ms {
class Bookmark;
class MetaInformation;
}  // namespace tavri::ms

/// A widget holding one VTK renderer: camera state in bookmarks, renders into images of any
/// size, auto-rotation and the frame-rate text. The concrete views fill the toolbar.
class AbstractVtkView : public QWidget {
  Q_OBJECT
public:
  explicit AbstractVtkView(QWidget* parent = nullptr);
  ~AbstractVtkView() override;

  /// Writes "CameraSettings" (and "ParallelScaleValue" under parallel projection) into the
  /// record's current group.
  virtual void saveCamera(tavri::ms::MetaInformation& info);
  /// The camera, and a picture of the view at the widget's size as "png" in the bookmark.
  virtual void saveViewState(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info);
  /// Sets the camera from the record's current group. A "CameraSettings" text that does not
  /// hold eleven numbers leaves the camera's placement alone.
  virtual void restoreViewState(const tavri::ms::MetaInformation& info);
  virtual void resetCamera() = 0;
  /// Hides (capturing) or shows again what must not appear in images.
  virtual void prepareCapture(bool capturing) = 0;

  /// The view rendered off screen at the given size: RGB, rows from bottom to top.
  vtkSmartPointer<vtkImageData> renderToImage(int width, int height);

  void setBackgroundColors(const QColor& upper, const QColor& lower);
  void setRotationEnabled(bool enabled) { rotationEnabled_ = enabled; }
  void setKeyboardNavigationEnabled(bool enabled) { keyboardNavigationEnabled_ = enabled; }
  void beginBulkChange() { bulkChange_ = true; }
  /// Renders at the next turn of the event loop, once for all requests until then: one change
  /// of the models (a new ion image sets its intensities, its intervals and the colour bar one
  /// after another) then costs one frame instead of one per signal. When the view's window
  /// repaints first, the frame is rendered just before that repaint, so that the one repaint
  /// shows it.
  void requestRender();
  void requestDepthPeelingReset() { depthPeelingReset_ = true; }

  bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
  void setTurnRate(int tr);
  void setBackgroundColorGradient(QColor upperColor, QColor lowerColor);
  virtual void onUpdateView();
  void onRenderBegin(vtkObject*);
  void onRenderEnd(vtkObject*);
  void onRecordAnimation();
  void onAutoRotate(bool b);
  void onAnimationTimerTick();

protected:
  virtual void onRenderBeginImpl() {}
  virtual void onRenderEndImpl() {}
  void resizeEvent(QResizeEvent* event) override;
  /// Renders the on-screen window now.
  void repaintRenderWidget();
  /// Renders the frame asked for by requestRender, if it is still pending.
  void renderPendingFrame();

  // Point into the form: the concrete views fill the tool bar and place the actions.
  QVBoxLayout* verticalLayout_ = nullptr;
  QVTKOpenGLNativeWidget* renderWidget_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QAction* recordAction_ = nullptr;
  QAction* autoRotateAction_ = nullptr;
  vtkSmartPointer<vtkRenderWindowInteractor> interactor_;
  vtkSmartPointer<vtkInteractorStyleTrackballCamera> interactionStyle_;
  vtkSmartPointer<vtkRenderer> renderer_;
  vtkSmartPointer<vtkEventQtSlotConnect> eventConnections_;
  vtkSmartPointer<vtkTextActor> frameRateText_;
  bool renderedOnce_ = false;
  bool rotationEnabled_ = true;
  bool keyboardNavigationEnabled_ = true;
  bool bulkChange_ = false;
  bool depthPeelingReset_ = false;
  bool renderRequested_ = false;
  bool renderQueued_ = false;
  // The top-level window whose repaints render a pending frame first.
  QPointer<QWidget> repaintWatched_;
  int turnRate_ = 15;
  QTimer animationTimer_;

private:
  std::unique_ptr<Ui::AbstractVtkView> ui_;
};
