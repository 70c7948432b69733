// VTK's GL loader header must come before any other GL header, which the widget's header brings.
#include <vtk_glew.h>

#include "src/VtkExtensions/OpaqueFrameRenderWidget.h"

#include <QVTKRenderWindowAdapter.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkOpenGLFramebufferObject.h>
#include <vtkOpenGLState.h>

OpaqueFrameRenderWidget::OpaqueFrameRenderWidget(QWidget* parent) : QVTKOpenGLNativeWidget(parent) {
  // The window's repaint punches the widget's area transparent in the backing store and the
  // compose shows the frame there, so nothing the parents paint below it is ever seen: as an
  // opaque child it keeps them from painting that area when the frame and another widget
  // change together (a new m/z's image and the spectrum's marker).
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void OpaqueFrameRenderWidget::paintGL() {
  if (!RenderWindow || !RenderWindowAdapter) {
    QVTKOpenGLNativeWidget::paintGL();
    return;
  }
  // VTK's paint up to its copy: its state as Qt left it, a render if one is due.
  vtkOpenGLState* state = RenderWindow->GetState();
  state->Reset();
  state->Push();
  state->vtkglDepthFunc(GL_LEQUAL);
  RenderWindowAdapter->paint();
  // A render may have made another context current.
  makeCurrent();
  // VTK's copy of its shown frame into the widget's framebuffer, without the alpha clear after it.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
  const GLenum buffers[1] = {GL_COLOR_ATTACHMENT0};
  glDrawBuffers(1, buffers);
  // VTK's blit switches the scissor off while it copies, by what its cache holds of it.
  state->ResetEnumState(GL_SCISSOR_TEST);
  const QSize deviceSize = size() * devicePixelRatioF();
  const int* frameSize = RenderWindow->GetRenderFramebuffer()->GetLastSize();
  RenderWindow->BlitDisplayFramebuffer(0, 0, 0, frameSize[0], frameSize[1], 0, 0, deviceSize.width(),
                                       deviceSize.height(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
  state->Pop();
}
