#include "Common/platform/CompositingManager.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <X11/Xlib.h>

bool CompositingManager::isRunning() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // A compositing manager owns the selection "_NET_WM_CM_S" + its screen number while it runs.
  const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
  const Atom atom = XInternAtom(display, selection.constData(), False);
  const bool owned = atom != None && XGetSelectionOwner(display, atom) != None;
  XCloseDisplay(display);
  return owned;
}
