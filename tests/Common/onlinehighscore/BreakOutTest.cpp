#include "Common/onlinehighscore/BreakOut.h"

#include <gtest/gtest.h>

#include "tests/Common/onlinehighscore/ScoreService.h"

namespace {

class BreakOutTest : public testing::Test {
protected:
  void ball(double x, double y, double vx, double vy) {
    game_.ballX = x;
    game_.ballY = y;
    game_.ballVx = vx;
    game_.ballVy = vy;
  }
  bool hasBlockAt(double x, double y) const {
    for (const auto& block : game_.blocks) {
      if (block.x == x && block.y == y) return true;
    }
    return false;
  }

  tavri::test::ScoreService service_;
  BreakOut game_;
};

TEST_F(BreakOutTest, StartsWithThreeLivesAndFourRowsOfTwentyFourBlocks) {
  EXPECT_EQ(game_.lives, 3);
  EXPECT_EQ(game_.getScore(), 0u);
  EXPECT_EQ(game_.ballX, 0);
  EXPECT_EQ(game_.ballY, -900);
  EXPECT_EQ(game_.ballVx, 20);
  EXPECT_EQ(game_.ballVy, 20);
  EXPECT_EQ(game_.paddleX, 0);
  EXPECT_EQ(game_.paddleY, -970);
  EXPECT_EQ(game_.paddleWidth, 200);
  ASSERT_EQ(game_.blocks.size(), 96u);
  // Column by column, top row first: the second block is below the first.
  EXPECT_EQ(game_.blocks[0].x, -900);
  EXPECT_EQ(game_.blocks[0].y, 900);
  EXPECT_EQ(game_.blocks[1].x, -900);
  EXPECT_EQ(game_.blocks[1].y, 870);
  EXPECT_EQ(game_.blocks[95].x, 825);
  EXPECT_EQ(game_.blocks[95].y, 810);
  EXPECT_EQ(game_.blocks[95].width, 73);
  EXPECT_EQ(game_.blocks[95].height, 28);
  EXPECT_EQ(game_.blocks[95].color, QColor(0, 0, 255));
}

struct BreakOutPaddleCase {
  const char* name;
  double x;  // where the ball meets the paddle, whose left end is at 0 and width is 200
  double vy;
  double vxAfter;
  double vyAfter;
};

class BreakOutPaddle : public BreakOutTest, public testing::WithParamInterface<BreakOutPaddleCase> {};

TEST_P(BreakOutPaddle, SendsTheBallOffByWhereItHitAndOneFasterUpToForty) {
  const auto& c = GetParam();
  // One step down by vy lands in the paddle's band −940 … −915.
  ball(c.x, -920 - c.vy, 0, c.vy);
  game_.update();
  EXPECT_DOUBLE_EQ(game_.ballVx, c.vxAfter);
  EXPECT_DOUBLE_EQ(game_.ballVy, c.vyAfter);
}

INSTANTIATE_TEST_SUITE_P(BreakOut, BreakOutPaddle,
                         testing::Values(BreakOutPaddleCase{"LeftEnd", 0, -20, -40, 21},
                                         BreakOutPaddleCase{"Centre", 100, -20, 0, 21},
                                         BreakOutPaddleCase{"RightEnd", 200, -20, 40, 21},
                                         BreakOutPaddleCase{"QuarterAt39", 50, -39, -20, 40},
                                         BreakOutPaddleCase{"CappedAt40", 150, -40, 20, 40},
                                         // Still in the band while rising: only the direction changes.
                                         BreakOutPaddleCase{"Rising", 150, 3, 20, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BreakOutTest, ABallBesideThePaddleIsNotSentBack) {
  ball(201, -900, 0, -20);
  game_.update();
  EXPECT_EQ(game_.ballVy, -20);
  EXPECT_EQ(game_.ballVx, 0);
}

struct BreakOutBlockCase {
  const char* name;
  double x, y, vx, vy;  // before the step
  double removedX, removedY;
  std::uint64_t score;
  double vxAfter, vyAfter;
};

class BreakOutBlocks : public BreakOutTest, public testing::WithParamInterface<BreakOutBlockCase> {};

TEST_P(BreakOutBlocks, BreakOneBlockPerStepWorthTheSpeed) {
  const auto& c = GetParam();
  ball(c.x, c.y, c.vx, c.vy);
  game_.update();
  EXPECT_EQ(game_.blocks.size(), 95u);
  EXPECT_FALSE(hasBlockAt(c.removedX, c.removedY));
  EXPECT_EQ(game_.getScore(), c.score);
  EXPECT_EQ(game_.ballVx, c.vxAfter);
  EXPECT_EQ(game_.ballVy, c.vyAfter);
}

INSTANTIATE_TEST_SUITE_P(
    BreakOut, BreakOutBlocks,
    testing::Values(
        // After the move at (−880, 800) the probes reach y 820: the lowest block of the first column, from below.
        BreakOutBlockCase{"FromBelow", -880, 780, 0, 20, -900, 810, 20, 0, -20},
        // After the move at (−790, 790), moving left: the probes meet the second column's lowest block
        // first, then the first column's, which comes first in the list and is the one that breaks.
        BreakOutBlockCase{"FirstInColumnOrder", -750, 750, -40, 40, -900, 810, 40, -40, -40},
        // After the move at (−822, 820), beside the rows of the first column's lowest block and right of
        // it, moving left into it: a side hit.
        BreakOutBlockCase{"FromTheSide", -812, 820, -10, 0, -900, 810, 0, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BreakOutTest, TheThirdLostBallPostsEvenAScoreOfZeroAndStartsAgain) {
  game_.blocks.erase(game_.blocks.begin(), game_.blocks.begin() + 10);
  for (int lost = 1; lost <= 3; ++lost) {
    SCOPED_TRACE(lost);
    ball(300, -990, 5, -20);
    game_.update();
    EXPECT_EQ(game_.ballX, 0);
    EXPECT_EQ(game_.ballY, -900);
    EXPECT_EQ(game_.ballVx, 20);
    EXPECT_EQ(game_.ballVy, 20);
    EXPECT_EQ(game_.lives, lost < 3 ? 3 - lost : 3);
    EXPECT_EQ(game_.isPosting(), lost == 3);
    EXPECT_EQ(game_.blocks.size(), lost < 3 ? 86u : 96u);
  }
  ASSERT_TRUE(service_.server.waitForRequests(2));
  const QString upload = service_.firstRequestOf("savescores.php");
  EXPECT_EQ(tavri::test::StubHttpServer::queryValue(upload, "score"), "0");
  EXPECT_EQ(tavri::test::StubHttpServer::queryValue(upload, "game"), "BreakOut");
  EXPECT_EQ(tavri::test::StubHttpServer::queryValue(upload, "name"), "Tavri");
}

TEST_F(BreakOutTest, ANewSetOfBlocksComesOnlyOnceTheBallIsBelowMinus500) {
  game_.blocks.clear();
  ball(0, -480, 0, -20);  // to −500: not below
  game_.update();
  EXPECT_TRUE(game_.blocks.empty());
  ball(0, -490, 0, -20);  // to −510
  game_.update();
  EXPECT_EQ(game_.blocks.size(), 96u);
  EXPECT_EQ(game_.lives, 3);
}

TEST_F(BreakOutTest, WallsTurnTheBallBack) {
  ball(990, 990, 20, 20);
  game_.update();
  EXPECT_EQ(game_.ballVx, -20);
  EXPECT_EQ(game_.ballVy, -20);
  EXPECT_EQ(game_.ballX, 970);
  EXPECT_EQ(game_.ballY, 970);
  ball(-990, 0, -20, 0);
  game_.update();
  EXPECT_EQ(game_.ballVx, 20);
  EXPECT_EQ(game_.ballX, -970);
}

}  // namespace
