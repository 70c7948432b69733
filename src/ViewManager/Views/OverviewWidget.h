#pragma once

#include <QObject>
#include <QFrame>  // for the guarded pointer
#include <QPointer>

#include <vtkSmartPointer.h>

#include "src/VtkExtensions/OutlineFrame.h"

class PropGroup;
class QVTKOpenGLNativeWidget;
class QWidget;
class vtkEventQtSlotConnect;
class vtkObject;
class vtkRenderWindowInteractor;
class vtkRenderer;

/// The stack view's minimap: a small render widget of its own in the top-left corner of the
/// given widget, showing the optical images and, as a red outline, the part of the sample the
/// stack view shows. A left click or drag asks for the camera to move there.
class OverviewWidget : public QObject {
  Q_OBJECT
public:
  /// Hidden until `setVisible`; deleted with the parent widget.
  explicit OverviewWidget(QWidget* parent);
  ~OverviewWidget() override;

  /// No images left; the outline is hidden.
  void clear();
  /// Shows the group's images and fits the camera to everything shown.
  void addImage(const PropGroup& group);
  /// The outline through four world corners (z = 0), shown.
  void setVisibleArea(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);
  void setVisible(bool visible);
  bool isVisible() const;

Q_SIGNALS:
  void clickedWorldPosition(double x, double y);

public Q_SLOTS:
  void onLeftButtonPress(vtkObject*);
  void onLeftButtonReleased(vtkObject*);
  void onMouseMove(vtkObject*);

private:
  void repaint();

  vtkSmartPointer<vtkRenderWindowInteractor> interactor_;
  vtkSmartPointer<vtkEventQtSlotConnect> slotConnector_;
  vtkSmartPointer<vtkRenderer> renderer_;
  vtkSmartPointer<vtkRenderer> outlineRenderer_;
  OutlineFrame visibleArea_;
  QVTKOpenGLNativeWidget* renderWidget_ = nullptr;
  QPointer<QFrame> frame_;
  bool pressed_ = false;
};
