#include <QApplication>
#include <QSurfaceFormat>

#include <QVTKOpenGLNativeWidget.h>

#include <cstdlib>

#include "tests/support/gui/GuiTestApplication.h"

// The charts draw through VTK, which renders on the X platform only (the offscreen platform
// gives black); their GL widgets take VTK's surface format, set before the application exists.
QApplication* tavri::test::createGuiTestApplication(int& argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  return new QApplication(argc, argv);
}
