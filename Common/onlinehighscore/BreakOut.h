#pragma once

#include <QColor>

#include <vector>

#include "Common/onlinehighscore/OnlineHighscore.h"

/// The hidden brick-breaking game on the field −1000 … 1000 (y upwards), one `update` per tick.
/// Its state is open: the game window draws it and moves the paddle.
class BreakOut : public OnlineHighscore {
public:
  struct Block {
    double x;  // lower left corner
    double y;
    double width;
    double height;
    QColor color;
  };

  explicit BreakOut(QObject* parent = nullptr);

  /// One step: walls, a lost ball, the paddle, at most one block, the next set of blocks.
  void update();
  /// A new game: score 0, 3 lives, the ball low in the field moving up, all blocks.
  void reset();
  /// 24 columns of 4 blocks, column by column from the left, top row first.
  void createBlocks();
  /// 0 no hit, 1 from above or below, 2 from the side, judged on the ball's next step.
  int checkCollision(const Block& block) const;

  std::vector<Block> blocks;
  double ballX = 0;
  double ballY = 0;
  double ballRadius = 10;  // drawing only
  double ballVx = 0;
  double ballVy = 0;
  QColor ballColor{255, 0, 0, 255};
  double paddleX = 0;  // left end
  double paddleY = -970;
  double paddleWidth = 200;
  QColor paddleColor{255, 255, 255, 255};
  int lives = 0;
};
