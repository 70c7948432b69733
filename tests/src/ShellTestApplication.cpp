// The shell's tests run under the program's own application object, whose event hook they test.
#include "src/TavriApplication.h"
#include "tests/support/gui/GuiTestApplication.h"

QApplication* tavri::test::createGuiTestApplication(int& argc, char** argv) {
  return new TavriApplication(argc, argv);
}
