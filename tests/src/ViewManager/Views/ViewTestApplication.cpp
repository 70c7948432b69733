// The view tests read back what VTK draws in Qt's GL widgets. Qt's offscreen platform gives
// those widgets contexts in which VTK draws backgrounds but no textures, so under an X server
// the views run on the normal X platform, with the GL format VTK asks for, as the program does.
#include <QSurfaceFormat>
#include <QVTKOpenGLNativeWidget.h>

#include "tests/support/gui/GuiTestApplication.h"

QApplication* tavri::test::createGuiTestApplication(int& argc, char** argv) {
  if (qEnvironmentVariableIsSet("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  return new QApplication(argc, argv);
}
