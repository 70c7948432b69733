#pragma once

#include <QObject>

class QWindow;

/// The progress shown on the program's taskbar entry. Linux desktops have no common
/// interface for it, so it keeps its state and draws nothing.
class TaskbarProgress : public QObject {
public:
  explicit TaskbarProgress(QObject* parent = nullptr);

  void setWindow(QWindow* window);
  QWindow* getWindow() const { return window_; }
  void setRange(int minimum, int maximum);
  void setValue(int value);
  void show();
  void hide();

  int getMinimum() const { return minimum_; }
  int getMaximum() const { return maximum_; }
  int getValue() const { return value_; }
  bool isVisible() const { return visible_; }

private:
  QWindow* window_ = nullptr;
  int minimum_ = 0;
  int maximum_ = 100;
  int value_ = 0;
  bool visible_ = false;
};
