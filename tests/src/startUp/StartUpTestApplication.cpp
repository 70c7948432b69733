// The start-up makes the process's application object itself: these tests run without one.
#include "tests/support/gui/GuiTestApplication.h"

QApplication* tavri::test::createGuiTestApplication(int&, char**) {
  return nullptr;
}
