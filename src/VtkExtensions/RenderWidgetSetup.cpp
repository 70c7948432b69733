/*
 * Creates a widget and a renderer joined by one render window, ready for the caller to take from
 * the two members.
 */
#include "src/VtkExtensions/RenderWidgetSetup.h"

#include <vtkNew.h>
#include <vtkRenderer.h>

#include "src/VtkExtensions/OpaqueFrameRenderWidget.h"
#include "src/VtkExtensions/vtkCallingThreadRenderWindow.h"
#include "src/VtkExtensions/vtkDirectBlendRenderer.h"

RenderWidgetSetup::RenderWidgetSetup(QWidget* parent)
    : widget(new OpaqueFrameRenderWidget(parent)), renderer(vtkSmartPointer<vtkDirectBlendRenderer>::New()) {
  vtkNew<vtkCallingThreadRenderWindow> window;
  // The widget keeps its own reference to the window; the local one ends with the constructor.
  widget->setRenderWindow(window);
  window->AlphaBitPlanesOn();
  window->SetMultiSamples(0);
  renderer->TwoSidedLightingOn();
  renderer->LightFollowCameraOn();
  renderer->UseDepthPeelingOff();
  renderer->GradientBackgroundOn();
  window->AddRenderer(renderer);
}
