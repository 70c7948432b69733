/*
 * Steps the snake game by calling update() directly and checks its cells, direction, score and
 * posted scores. Food comes from a fixed run of numbers, and several tests overwrite body, food or
 * direction to put the snake right before the event of interest. The fixture's stub score service
 * names itself in the settings before a game is built, so the game's network requests go to the
 * stub.
 */
#include "Common/onlinehighscore/Snake.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "tests/Common/onlinehighscore/ScoreService.h"

namespace {

using SnakePlace = std::pair<int, int>;

// Leaves out size and colour, so that places are compared alone and print readably when a matcher
// fails.
std::vector<SnakePlace> snakePlaces(const std::vector<Snake::Cell>& cells) {
  std::vector<SnakePlace> places;
  for (const auto& cell : cells) places.emplace_back(cell.x, cell.y);
  return places;
}

// Lays out cells, head first, with the size and colour the game gives its own starting snake.
std::vector<Snake::Cell> snakeCells(const std::vector<SnakePlace>& places) {
  std::vector<Snake::Cell> cells;
  for (const auto& [x, y] : places) cells.push_back(Snake::Cell{x, y, 20, QColor(255, 255, 0)});
  return cells;
}

// Hands out the numbers in turn, then zeros: the food's places are the test's.
Snake::Random snakeNumbers(std::vector<int> numbers) {
  // The position sits behind a shared pointer so that copies of the function go on from the same
  // number; a plain captured index would start each copy at its own place.
  auto next = std::make_shared<std::size_t>(0);
  return [numbers = std::move(numbers), next] { return *next < numbers.size() ? numbers[(*next)++] : 0; };
}

class SnakeTest : public testing::Test {
protected:
  // Built before the test's body and destroyed after it, so the stub outlives every game declared
  // there.
  tavri::test::ScoreService service_;
};

TEST_F(SnakeTest, StartsWithFourCellsHeadingRightAndFoodFromTheNumbersOnFreeCells) {
  // Pairs give (r mod 49 + 1) × 20: (20, 20); the same again; (980, 980); (500, 500) is the head;
  // (40, 60).
  Snake game(nullptr, snakeNumbers({0, 0, 49, 98, 48, 48, 24, 24, 1, 2}));
  EXPECT_THAT(snakePlaces(game.body), testing::ElementsAre(SnakePlace{500, 500}, SnakePlace{480, 500},
                                                           SnakePlace{460, 500}, SnakePlace{440, 500}));
  EXPECT_EQ(game.body[0].size, 20);
  EXPECT_EQ(game.body[0].color, QColor(255, 255, 0));
  // Five pairs give three cells: 49 and 98 are both 0 mod 49 and repeat (20, 20), and 24 gives 25
  // × 20 = 500, the head, so both pairs are passed over.
  EXPECT_THAT(snakePlaces(game.food),
              testing::ElementsAre(SnakePlace{20, 20}, SnakePlace{980, 980}, SnakePlace{40, 60}));
  EXPECT_EQ(game.food[0].color, QColor(255, 0, 0));
  EXPECT_EQ(game.direction, 1);
  EXPECT_EQ(game.getScore(), 0u);
}

struct SnakeTurnCase {
  const char* name;
  // Codes are 0 left, 1 right, 2 up and 3 down. Up adds 20 to y and down takes 20 away, so y grows
  // upwards.
  std::vector<int> requests;  // between two steps, the snake moving right
  SnakePlace head;
};

class SnakeTurn : public SnakeTest, public testing::WithParamInterface<SnakeTurnCase> {};

TEST_P(SnakeTurn, JudgesEveryRequestAgainstTheLastStep) {
  Snake game(nullptr, snakeNumbers({}));
  // With {3, 0} the 3 is kept and the 0 refused as a reversal of right, so the head goes to (500,
  // 480). Judged against down, left would pass and lead the head into its second cell at (480,
  // 500).
  for (int request : GetParam().requests) game.setDirection(request);
  game.update();
  EXPECT_EQ(SnakePlace(game.body[0].x, game.body[0].y), GetParam().head);
  EXPECT_EQ(game.body.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Snake, SnakeTurn,
                         testing::Values(SnakeTurnCase{"NoRequestGoesOn", {}, {520, 500}},
                                         SnakeTurnCase{"NoReversal", {0}, {520, 500}},
                                         // Left is judged against right, not against down.
                                         SnakeTurnCase{"DownThenLeftTurnsDown", {3, 0}, {500, 480}},
                                         SnakeTurnCase{"LastValidRequestWins", {2, 3}, {500, 480}},
                                         SnakeTurnCase{"Up", {2}, {500, 520}},
                                         SnakeTurnCase{"UnknownCodesIgnored", {4, -1, 2, 7}, {500, 520}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnakeTest, AHeadEnteringTheTailsCellDiesAndTheGameStartsAgain) {
  Snake game(nullptr, snakeNumbers({}));
  // A ring: the head at (500, 500) moving up enters the tail's cell (500, 520).
  game.body = snakeCells({{500, 500}, {520, 500}, {520, 520}, {500, 520}});
  // The game still heads right from its start, so up is a valid turn whatever the hand-made ring
  // looks like.
  game.setDirection(2);
  // The tail would leave (500, 520) in this very step, yet entering its cell counts as a
  // collision.
  game.update();
  EXPECT_THAT(snakePlaces(game.body), testing::ElementsAre(SnakePlace{500, 500}, SnakePlace{480, 500},
                                                           SnakePlace{460, 500}, SnakePlace{440, 500}));
  EXPECT_EQ(game.direction, 1);
  // Nothing was eaten, so the score at death is 0, too low to be posted.
  EXPECT_FALSE(game.isPosting());
}

TEST_F(SnakeTest, TheWallsAreAt0And999) {
  Snake game(nullptr, snakeNumbers({}));
  game.body = snakeCells({{980, 500}, {960, 500}, {940, 500}, {920, 500}});
  // The head would go from 980 to 1000, past 999.
  game.update();
  EXPECT_EQ(game.body[0].x, 500);  // started again
  game.body = snakeCells({{20, 0}, {40, 0}, {60, 0}, {80, 0}});
  // Both fields are set by hand, because after the restart the snake heads right and
  // setDirection(0) would be refused as a reversal.
  game.direction = 0;
  game.requestedDirection = 0;
  game.update();
  // The cell at 0 is still inside; only the next step, to -20, ends the game.
  EXPECT_EQ(SnakePlace(game.body[0].x, game.body[0].y), SnakePlace(0, 0));
  game.update();
  EXPECT_EQ(game.body[0].x, 500);
}

struct SnakeScoreCase {
  const char* name;
  int length;  // before eating once
  std::uint64_t score;
  bool posts;
};

class SnakeScore : public SnakeTest, public testing::WithParamInterface<SnakeScoreCase> {};

TEST_P(SnakeScore, EatingScoresTheNewLengthAndOnlyAScoreAboveFiveIsPosted) {
  const auto& c = GetParam();
  Snake game(nullptr, snakeNumbers({}));
  std::vector<SnakePlace> body;
  // The head is at 960 and the rest trails to the left: length 5 covers 960 down to 880.
  for (int i = 0; i < c.length; ++i) body.emplace_back(960 - 20 * i, 500);
  game.body = snakeCells(body);
  // One food cell straight ahead of the head, so the first step eats it.
  game.food = snakeCells({{980, 500}});
  game.update();
  EXPECT_EQ(game.body.size(), static_cast<std::size_t>(c.length + 1));
  EXPECT_EQ(game.getScore(), c.score);
  EXPECT_THAT(snakePlaces(game.food), testing::ElementsAre(SnakePlace{20, 20}));  // the one new food cell
  game.update();  // into the wall
  // The restart clears the score, so the upload must carry the value from before it, which the
  // query check below confirms.
  EXPECT_EQ(game.getScore(), 0u);
  EXPECT_EQ(game.isPosting(), c.posts);
  if (!c.posts) return;
  // The two requests are the list fetched at construction and the upload.
  ASSERT_TRUE(service_.server.waitForRequests(2));
  EXPECT_EQ(tavri::test::StubHttpServer::queryValue(service_.firstRequestOf("savescores.php"), "score"),
            QString::number(c.score));
}

INSTANTIATE_TEST_SUITE_P(Snake, SnakeScore,
                         testing::Values(SnakeScoreCase{"FiveIsKept", 4, 5, false},
                                         SnakeScoreCase{"SixIsPosted", 5, 6, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
