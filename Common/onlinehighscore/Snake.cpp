/*
 * Moves a snake cell by cell over a grid, with the head at the front of body. A step adds a new
 * head and drops the tail unless food was eaten, which is how the snake grows. Hitting an edge or
 * itself ends the game and starts the next one at once.
 */
#include "Common/onlinehighscore/Snake.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

const int SnakeCell = 20;
const QColor SnakeBodyColor(255, 255, 0);
const QColor SnakeFoodColor(255, 0, 0);

bool snakeSamePlace(const Snake::Cell& a, const Snake::Cell& b) {
  return a.x == b.x && a.y == b.y;
}

}  // namespace

Snake::Snake(QObject* parent, Random random)
    : OnlineHighscore(QStringLiteral("Tavri"), QStringLiteral("Snake"), parent), random_(std::move(random)) {
  if (!random_) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    random_ = [] { return std::rand(); };
  }
  reset();
}

// Compares with the direction of the last step, not the last request. While moving in 1, asking
// for 3 and then 0 before the next update keeps 3, so the snake cannot turn back into itself.
void Snake::setDirection(int requested) {
  if (requested < 0 || requested > 3) return;
  // 0 and 1, 2 and 3 are opposites.
  if ((requested ^ 1) == direction) return;
  requestedDirection = requested;
}

void Snake::reset() {
  body.clear();
  score_ = 0;
  direction = 1;
  requestedDirection = 1;
  for (int x : {500, 480, 460, 440}) body.push_back(Cell{x, 500, SnakeCell, SnakeBodyColor});
  food.clear();
  for (int i = 0; i < 5; ++i) addFood();
}

// Draws must not be negative. They map to 20 ... 980: 100 gives (2 + 1) * 20 = 60. A draw on a
// taken cell adds no food.
void Snake::addFood() {
  const int first = random_();
  const int second = random_();
  const Cell cell{(first % 49 + 1) * SnakeCell, (second % 49 + 1) * SnakeCell, SnakeCell, SnakeFoodColor};
  const auto taken = [&cell](const Cell& other) { return snakeSamePlace(cell, other); };
  if (std::any_of(food.begin(), food.end(), taken) || std::any_of(body.begin(), body.end(), taken)) return;
  food.push_back(cell);
}

void Snake::update() {
  direction = requestedDirection;
  Cell head = body.front();
  switch (direction) {
    case 0: head.x -= SnakeCell; break;
    case 1: head.x += SnakeCell; break;
    case 2: head.y += SnakeCell; break;
    default: head.y -= SnakeCell; break;
  }
  const auto here = [&head](const Cell& other) { return snakeSamePlace(head, other); };
  // The tail counts although it would move away in this step.
  if (head.x < 0 || head.y < 0 || head.x > 999 || head.y > 999 || std::any_of(body.begin(), body.end(), here)) {
    // The first food gives 5 points, so a score is sent only from the second one on.
    if (score_ > 5) postScore();
    reset();
    return;
  }
  const auto eaten = std::find_if(food.begin(), food.end(), here);
  body.insert(body.begin(), head);
  if (eaten == food.end()) {
    body.pop_back();
    return;
  }
  food.erase(eaten);
  addFood();
  // Adds the new length: 5 for the first food, then 6, making 11.
  score_ += body.size();
}
