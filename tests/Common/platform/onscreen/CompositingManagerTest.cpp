// On an X server of the test's own: the test itself takes the part of a compositing manager.
#include "Common/platform/CompositingManager.h"

#include <gtest/gtest.h>

#include <string>

#include <X11/Xlib.h>

namespace {

TEST(CompositingManager, RunsWhileTheScreensCompositingSelectionHasAnOwner) {
  EXPECT_FALSE(CompositingManager::isRunning()) << "a bare X server composites nothing";

  // A compositing manager announces itself by owning "_NET_WM_CM_S" + the screen's number.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  const Atom selection = XInternAtom(display, name.c_str(), False);
  const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, selection, owner, CurrentTime);
  XSync(display, False);
  EXPECT_TRUE(CompositingManager::isRunning());

  // The selection goes with its owner's window, as when the manager quits.
  XDestroyWindow(display, owner);
  XSync(display, False);
  EXPECT_FALSE(CompositingManager::isRunning());
  XCloseDisplay(display);
}

}  // namespace
