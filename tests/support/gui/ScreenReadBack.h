#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>

#include <chrono>
#include <functional>
#include <thread>

namespace tavri::test {

/// The screen as the X server shows it, in the rectangle given in screen coordinates (on the
/// xcb platform; other platforms compose their own picture).
inline QImage screenPixels(const QRect& rect) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

/// Processes events until the screen reaches a state it reaches by itself; the bound of a
/// minute only turns a hang into a failure. False when it was not reached.
inline bool screenReached(const std::function<bool()>& reached) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!reached()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tavri::test
