#pragma once

#include <QVTKOpenGLNativeWidget.h>

/// A VTK render widget whose paint copies VTK's frame into the widget's framebuffer and draws
/// nothing after it. VTK's own paint then clears the copy's alpha to 1 with a colour-masked
/// clear, which Mesa draws as a quad: llvmpipe rasterises it, a pass of its threads of its own,
/// at the flush before the window's compose, and while the widget's framebuffer stays bound to
/// that draw the compose's binding of its texture finishes the compose's scene drawn so far.
/// The frame's alpha shows nowhere: the program's windows have none, Qt composes a widget's
/// texture without blending, and a grab of the widget reads it opaque. Its parents do not paint
/// below it.
class OpaqueFrameRenderWidget : public QVTKOpenGLNativeWidget {
  Q_OBJECT
public:
  explicit OpaqueFrameRenderWidget(QWidget* parent = nullptr);

protected:
  void paintGL() override;
};
