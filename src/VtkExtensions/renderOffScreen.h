#pragma once

#include <functional>

#include <vtkSmartPointer.h>  // for the picture returned

class vtkImageData;
class vtkRenderWindow;
class vtkRenderer;

/// The renderer drawn off screen at the given size into a window of its own: RGB, rows from
/// the bottom up. Moved out of its screen window for that and back into it afterwards (the
/// caller repaints). beforeCapture runs between the first render and the picture's, to hide
/// what must not be in it; the capture window renders in stereo when the screen window does.
vtkSmartPointer<vtkImageData> renderOffScreen(vtkRenderer* renderer, vtkRenderWindow* screenWindow, int width,
                                              int height, const std::function<void()>& beforeCapture = {});
