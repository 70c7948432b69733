// The main window as an X server shows it: its notification area is a window of its own, stacked
// by the server over the main window, and the views render through VTK's GL widgets, whose
// surface format is set before the application exists.
#include <QSurfaceFormat>

#include <QVTKOpenGLNativeWidget.h>

#include <cstdlib>

#include "src/TavriApplication.h"
#include "tests/support/gui/GuiTestApplication.h"

QApplication* tavri::test::createGuiTestApplication(int& argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  return new TavriApplication(argc, argv);
}
