#include "src/VtkExtensions/vtkCallingThreadRenderWindow.h"

#include <tbb/task_arena.h>
#include <vtkObjectFactory.h>

vtkStandardNewMacro(vtkCallingThreadRenderWindow);

// One slot, kept for the thread that enters it: no worker ever joins, and the arena is made
// once per window, not per frame.
struct vtkCallingThreadRenderWindow::Arena {
  tbb::task_arena arena{1, 1};
};

vtkCallingThreadRenderWindow::vtkCallingThreadRenderWindow() : arena_(std::make_unique<Arena>()) {}

vtkCallingThreadRenderWindow::~vtkCallingThreadRenderWindow() = default;

void vtkCallingThreadRenderWindow::Render() {
  arena_->arena.execute([this] { vtkGenericOpenGLRenderWindow::Render(); });
}
