// The main window's first look is tested as an X server shows it, in the fonts and on the
// screen the program meets there, under the program's own application object.
#include <QByteArray>

#include "src/TavriApplication.h"
#include "tests/support/gui/GuiTestApplication.h"

QApplication* tavri::test::createGuiTestApplication(int& argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
  return new TavriApplication(argc, argv);
}
