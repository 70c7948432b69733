#pragma once

#include <vtkGenericOpenGLRenderWindow.h>

#include <memory>

/// The render window of a Qt render widget whose frames keep VTK's parallel loops on the thread
/// that renders: every render (the widget's paint, a view's own Render, a warm-up's frames) runs
/// inside an arena of TBB, VTK's thread pool, that has no place for its workers. A frame's loops
/// are a few points each (a textured quad's corner range at every upload), which TBB would hand
/// to its sleeping workers; waking them costs more than the loop, and they then spin against the
/// software rasteriser's threads. Loops outside renders (the colour mapping of large images)
/// keep the workers.
class vtkCallingThreadRenderWindow : public vtkGenericOpenGLRenderWindow {
public:
  static vtkCallingThreadRenderWindow* New();
  vtkTypeMacro(vtkCallingThreadRenderWindow, vtkGenericOpenGLRenderWindow);

  void Render() override;

protected:
  vtkCallingThreadRenderWindow();
  ~vtkCallingThreadRenderWindow() override;

private:
  vtkCallingThreadRenderWindow(const vtkCallingThreadRenderWindow&) = delete;
  void operator=(const vtkCallingThreadRenderWindow&) = delete;

  struct Arena;
  std::unique_ptr<Arena> arena_;
};
