#pragma once

#include <QApplication>

namespace tavri::test {

/// The application object of a GUI test process. A QApplication unless the test executable
/// defines its own (the shell's tests run under the program's application class).
QApplication* createGuiTestApplication(int& argc, char** argv);

}  // namespace tavri::test
