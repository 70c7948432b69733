#pragma once

#include <QColor>

#include <functional>
#include <vector>

#include "Common/onlinehighscore/OnlineHighscore.h"

/// The hidden snake game on the field 0 … 999 with a grid of 20, one `update` per tick.
/// Its state is open: the game window draws the body and the food.
class Snake : public OnlineHighscore {
public:
  struct Cell {
    int x;  // lower left corner
    int y;
    int size;
    QColor color;
  };
  /// Where the food goes: one non-negative number per call.
  using Random = std::function<int()>;

  /// Without a source of numbers the C generator is used, seeded with the time.
  explicit Snake(QObject* parent = nullptr, Random random = Random());

  /// One step: turn, move, die on a wall or the body, eat.
  void update();
  /// 0 left, 1 right, 2 up, 3 down for the next step; a reversal of the last step's direction
  /// and other codes are ignored.
  void setDirection(int direction);
  /// A new game: four cells heading right, score 0, up to five food cells.
  void reset();
  /// One food cell on a random free grid cell; nothing when that cell is taken.
  void addFood();

  std::vector<Cell> body;  // head first
  std::vector<Cell> food;
  int direction = 1;
  int requestedDirection = 1;

private:
  Random random_;
};
