#pragma once

#include <QColor>

#include "src/ViewManager/Views/AbstractVtkView.h"

class BreakOut;
class QCloseEvent;
class QTimer;
class Snake;

/// The hidden game window: the brick game or the snake game, stepped by a timer and drawn with
/// VTK actors in the plane z = 0. It asks for the player's name when it opens.
class VtkDebugView : public AbstractVtkView {
  Q_OBJECT
public:
  /// True: the brick game, false: the snake game. The window has no parent and shows itself.
  explicit VtkDebugView(bool breakout);
  ~VtkDebugView() override;

  /// Lets the renderer fit the field, y up.
  void resetCamera() override;
  void prepareCapture(bool) override {}

  /// Null in snake mode.
  BreakOut* getBreakOut() const { return brickGame_; }
  /// Null in brick mode.
  Snake* getSnake() const { return snakeGame_; }
  /// Drives the steps; stopped when the window closes.
  QTimer* getTimer() const { return timer_; }

public Q_SLOTS:
  void onBreakOutUpdate();
  /// The snake speeds up as it grows: 133 − 2 × segments ms per step, at least 33 ms.
  void onSnakeUpdate();
  /// "Left" and "Right" move the paddle by 40, within the walls.
  void onKeyPressBreakout(vtkObject*);
  /// The arrow keys turn the snake.
  void onKeyPressSnake(vtkObject*);
  /// The paddle's middle goes under the pointer, within the walls.
  void onMouseMove(vtkObject*);

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void addRectangle(double x, double y, double width, double height, const QColor& color);
  void addLine(double x1, double y1, double x2, double y2);
  void addBall(double x, double y, double radius, const QColor& color);
  void addText(int x, int y, const QString& text);
  /// The paddle's left end kept between the walls.
  void movePaddleTo(double x);

  BreakOut* brickGame_ = nullptr;
  Snake* snakeGame_ = nullptr;
  QTimer* timer_ = nullptr;
};
