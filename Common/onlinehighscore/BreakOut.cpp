/*
 * Moves the ball one step per update and settles what it meets: walls, a lost ball, the paddle,
 * then the blocks, each stage seeing the position and speed the one before left. When the last
 * life goes, the score is posted before reset clears it.
 */
#include "Common/onlinehighscore/BreakOut.h"

#include <algorithm>
#include <cmath>

namespace {

const double BreakOutField = 1000;
const double BreakOutStartY = -900;
const double BreakOutStartSpeed = 20;
const double BreakOutMaxSpeed = 40;

}  // namespace

BreakOut::BreakOut(QObject* parent) : OnlineHighscore(QStringLiteral("Tavri"), QStringLiteral("BreakOut"), parent) {
  reset();
}

void BreakOut::reset() {
  score_ = 0;
  lives = 3;
  ballY = BreakOutStartY;
  ballVx = BreakOutStartSpeed;
  ballVy = BreakOutStartSpeed;
  createBlocks();
}

void BreakOut::createBlocks() {
  blocks.clear();
  for (int i = 0; i < 24; ++i) {
    for (int j = 0; j < 4; ++j) {
      blocks.push_back(Block{75.0 * i - 900, 900.0 - 30 * j, 73, 28, QColor(0, 0, 255, 255)});
    }
  }
}

// Tests four points along the next step. From (-910, 910) at speed 20/20, the second point (-900,
// 920) enters the block at (-900, 900); the ball is level with it but left of it, so the result is
// 2.
int BreakOut::checkCollision(const Block& block) const {
  // The lowest row starts at 900 - 90 = 810, out of reach from below 750 at a speed of at most 40.
  if (ballY < 750) return 0;
  const auto inside = [&block](double x, double y) {
    return block.x <= x && x <= block.x + block.width && block.y <= y && y <= block.y + block.height;
  };
  bool hit = false;
  for (int k = 1; k <= 4 && !hit; ++k) hit = inside(ballX + k * ballVx / 4, ballY + k * ballVy / 4);
  if (!hit) return 0;
  const bool besideRows = block.y <= ballY && ballY <= block.y + block.height;
  const bool outsideColumns = ballX < block.x || ballX > block.x + block.width;
  return besideRows && outsideColumns ? 2 : 1;
}

void BreakOut::update() {
  if ((ballX + ballVx > BreakOutField && ballVx > 0) || (ballX + ballVx < -BreakOutField && ballVx < 0)) ballVx = -ballVx;
  ballX += ballVx;

  const double nextY = ballY + ballVy;
  if (nextY > BreakOutField && ballVy > 0) ballVy = -ballVy;
  ballY += ballVy;

  if (nextY < -BreakOutField && ballVy < 0) {
    --lives;
    ballX = 0;
    ballY = BreakOutStartY;
    ballVx = BreakOutStartSpeed;
    ballVy = BreakOutStartSpeed;
    if (lives <= 0) {
      postScore();
      reset();
    }
  }

  if (-940 <= ballY && ballY <= -915 && paddleX <= ballX && ballX <= paddleX + paddleWidth) {
    // Each return is 1 faster, up to the maximum: -20 becomes 21.
    if (ballVy < 0) ballVy = std::min(1 - ballVy, BreakOutMaxSpeed);
    // The left end of the paddle gives -40, the middle 0, the right end 40.
    ballVx = (ballX - paddleX) / paddleWidth * 80 - 40;
  }

  for (auto block = blocks.begin(); block != blocks.end(); ++block) {
    const int hit = checkCollision(*block);
    if (hit == 0) continue;
    if (hit == 1) ballVy = -ballVy;
    else ballVx = -ballVx;
    blocks.erase(block);
    score_ += static_cast<std::uint64_t>(std::abs(ballVy));
    // The erase invalidated the iterator, so the loop must end here.
    break;
  }

  if (blocks.empty() && ballY < -500) createBlocks();
}
