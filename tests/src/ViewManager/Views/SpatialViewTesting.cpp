/*
 * Helpers that drive a VTK view as a user would and read back what it shows. Input goes in as VTK
 * events or Qt key presses, a fixed camera makes display and world distances equal, and the
 * remaining functions turn pixels, toolbars and images into values a test can compare or keep.
 */
#include "tests/src/ViewManager/Views/SpatialViewTesting.h"

#include <QAction>
#include <QTest>
#include <QToolBar>

#include <vtkCamera.h>
#include <vtkCoordinate.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

namespace tavri::test {

// Observers read position and key from the interactor, so these are set before the event fires.
// The Ctrl and Shift flags are passed as 0; HeldCtrl supplies Ctrl through Qt instead.
void sendVtkEvent(vtkRenderWindowInteractor* interactor, unsigned long event, int x, int y, const char* keySym) {
  interactor->SetEventInformation(x, y, 0, 0, 0, 0, keySym);
  interactor->InvokeEvent(event);
}

HeldCtrl::HeldCtrl(bool held) : held_(held) {
  if (held_) QTest::keyPress(&widget_, Qt::Key_Control, Qt::ControlModifier);
}

// Releases only what the constructor pressed, so Ctrl doesn't stay down for later tests.
HeldCtrl::~HeldCtrl() {
  if (held_) QTest::keyRelease(&widget_, Qt::Key_Control, Qt::NoModifier);
}

void placePixelCamera(vtkRenderer* renderer) {
  vtkCamera* camera = renderer->GetActiveCamera();
  camera->ParallelProjectionOn();
  camera->SetPosition(0, 0, 10);
  camera->SetFocalPoint(0, 0, 0);
  camera->SetViewUp(0, 1, 0);
  // The parallel scale is half the visible height in world units: a window 300 pixels high gets
  // 150, hence one unit per pixel. A resize afterwards breaks this until the camera is placed
  // again.
  camera->SetParallelScale(renderer->GetRenderWindow()->GetSize()[1] / 2.0);
  renderer->ResetCameraClippingRange();
  renderer->GetRenderWindow()->Render();
}

std::array<double, 3> worldAtDisplay(vtkRenderer* renderer, int x, int y) {
  vtkNew<vtkCoordinate> coordinate;
  coordinate->SetCoordinateSystemToViewport();
  coordinate->SetValue(x, y);
  // The pointer refers to memory of the local coordinate object, so the values are copied out
  // before it goes.
  const double* world = coordinate->GetComputedWorldValue(renderer);
  return {world[0], world[1], world[2]};
}

std::array<int, 2> displayCentre(vtkRenderer* renderer) {
  const int* size = renderer->GetRenderWindow()->GetSize();
  return {size[0] / 2, size[1] / 2};
}

QStringList toolbarEntries(const QToolBar* toolbar, const std::vector<std::pair<const QWidget*, QString>>& widgets) {
  QStringList shown;
  for (QAction* action : toolbar->actions()) {
    QString entry = action->isSeparator() ? QString("|") : action->text();
    for (const auto& widget : widgets) {
      // A given name replaces the action's own text, which is often empty for an embedded widget.
      if (toolbar->widgetForAction(action) == widget.first) entry = widget.second;
    }
    shown << entry;
  }
  return shown;
}

void keepPicture(vtkImageData* image, const std::string& file) {
  vtkNew<vtkPNGWriter> writer;
  writer->SetInputData(image);
  writer->SetFileName((std::string(TAVRI_VIEW_TEST_OUTPUT "/") + file).c_str());
  writer->Write();
}

}  // namespace tavri::test
