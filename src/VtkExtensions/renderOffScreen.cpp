/*
 * Moves a renderer into a temporary window, captures it there as an image and moves it back.
 */
#include "src/VtkExtensions/renderOffScreen.h"

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkWindowToImageFilter.h>

vtkSmartPointer<vtkImageData> renderOffScreen(vtkRenderer* renderer, vtkRenderWindow* screenWindow, int width,
                                              int height, const std::function<void()>& beforeCapture) {
  screenWindow->RemoveRenderer(renderer);
  // A window of its own, so that the capture has the asked size and never shows on screen.
  vtkNew<vtkRenderWindow> captureWindow;
  captureWindow->SetMultiSamples(0);
  captureWindow->SetOffScreenRendering(1);
  captureWindow->AddRenderer(renderer);
  captureWindow->SetStereoTypeToAnaglyph();
  captureWindow->SetStereoRender(screenWindow->GetStereoRender());
  captureWindow->SetSize(width, height);
  captureWindow->Render();
  if (beforeCapture) beforeCapture();

  vtkNew<vtkWindowToImageFilter> capture;
  capture->SetInput(captureWindow);
  capture->Update();
  auto image = vtkSmartPointer<vtkImageData>::New();
  // Copied so that the image does not depend on the filter's output, which goes away with the
  // filter.
  image->DeepCopy(capture->GetOutput());

  // The renderer refers to one window at a time, so it leaves the capture window, which is
  // destroyed on return, before joining the screen window again.
  captureWindow->RemoveRenderer(renderer);
  screenWindow->AddRenderer(renderer);
  return image;
}
