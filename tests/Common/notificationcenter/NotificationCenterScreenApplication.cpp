// The notification area's tests look at the screen of the run's X server: the area is a
// window of its own, drawn by the X server as it is, without a compositing window manager.
#include <QByteArray>

#include "tests/support/gui/GuiTestApplication.h"

QApplication* tavri::test::createGuiTestApplication(int& argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
  return new QApplication(argc, argv);
}
