/*
 * Drives a window that plays one of two games, bricks or snake, through the same paths a user
 * does: the name dialog, VTK key and pointer events, and the update slots its timer would call.
 * The fixture opens the window with a scripted answer and stops its timer, so a test sets the
 * game's fields, calls one update and compares exact positions. Drawn pieces are checked by
 * reading pixels at world points of a rendered picture. Scores go to a stub server whose address
 * the fixture puts in the settings before a window opens. The last test reaches the games through
 * the stack view's key sequences instead.
 */
#include "src/ViewManager/Views/VtkDebugView.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QVTKInteractor.h>
#include <QVTKOpenGLNativeWidget.h>

#include <gmock/gmock.h>

#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "Common/onlinehighscore/BreakOut.h"
#include "Common/onlinehighscore/OnlineHighscore.h"
#include "Common/onlinehighscore/Snake.h"
#include "src/ViewManager/Views/StackView.h"
#include "tests/src/ViewManager/Views/SpatialViewTesting.h"
#include "tests/support/gui/Probe.h"
#include "tests/support/gui/StubHttpServer.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using VtkDebugViewProbe = tavri::test::Probe<VtkDebugView>;

// The name dialog's answer: a typed name, or Cancel.
struct DebugViewName {
  // UTF-8 text; not read when cancel is set.
  const char* typed;
  bool cancel;
};

// Types the name (or cancels) in the next name dialog and counts the dialogs.
void debugViewAnswerName(tavri::test::ScriptedPrompts& prompts, DebugViewName name, int* asked = nullptr) {
  // The handler runs later, while the dialog is open, so the counter behind asked must live until
  // then.
  prompts.answerDialog<QInputDialog>([name, asked](QInputDialog& dialog) {
    if (asked) ++*asked;
    EXPECT_EQ(dialog.windowTitle(), "Enter name");
    EXPECT_EQ(dialog.labelText(), "Name:");
    // Cancelling leaves the typed text out of the dialog, so a case with "Ada" and cancel tests
    // the cancelling and not an empty field.
    if (name.cancel) {
      dialog.reject();
      return;
    }
    dialog.setTextValue(QString::fromUtf8(name.typed));
    dialog.accept();
  });
}

class VtkDebugViewTest : public testing::Test {
protected:
  void SetUp() override {
    // QSettings needs an organization name to find its store; one set earlier by the program is
    // kept.
    if (QCoreApplication::organizationName().isEmpty()) QCoreApplication::setOrganizationName("Tavri");
    // No game of a test asks the real score service.
    QSettings().setValue(OnlineHighscore::BaseUrlKey, server_.url("/scores/"));
  }
  // The stub server ends with the fixture, so its address must not stay in the settings for later
  // tests.
  void TearDown() override { QSettings().remove(OnlineHighscore::BaseUrlKey); }

  // The game window, with its timer stopped after the first check: the test steps the game.
  std::unique_ptr<VtkDebugViewProbe> open(bool breakout, DebugViewName name = {"Tester", false}) {
    // The answer has to be in place before the constructor runs, because the dialog opens there
    // and would otherwise wait for a user.
    debugViewAnswerName(prompts_, name);
    auto view = std::make_unique<VtkDebugViewProbe>(breakout);
    EXPECT_TRUE(view->getTimer()->isActive());
    // Kept for the tests, since a snake update sets the interval anew.
    startInterval_ = view->getTimer()->interval();
    // From here on, event processing in a test cannot step the game behind its back.
    view->getTimer()->stop();
    view->resize(400, 300);
    // Gives the render window its size and a drawn frame before a test converts between display
    // and world points.
    view->screenWindow()->Render();
    return view;
  }

  void send(VtkDebugViewProbe& view, unsigned long event, int x, int y, const char* keySym = nullptr) {
    tavri::test::sendVtkEvent(view.interactor(), event, x, y, keySym);
  }

  // The colour of a world point in a picture of the window at its own size.
  static std::array<int, 3> colourAt(VtkDebugViewProbe& view, double x, double y, const char* file = nullptr) {
    // A picture of exactly the window's size lets a display pixel index it without scaling.
    const int* size = view.screenWindow()->GetSize();
    const auto image = view.renderToImage(size[0], size[1]);
    if (file) {
      tavri::test::keepPicture(image, file);
    }
    vtkNew<vtkCoordinate> coordinate;
    coordinate->SetCoordinateSystemToWorld();
    coordinate->SetValue(x, y, 0);
    // The returned pointer belongs to the coordinate object, which must outlive its use. The point
    // must lie inside the window, as a pixel outside the picture has no scalar to point to.
    const int* pixel = coordinate->GetComputedDisplayValue(view.renderer());
    const auto* rgb = static_cast<unsigned char*>(image->GetScalarPointer(pixel[0], pixel[1], 0));
    return {rgb[0], rgb[1], rgb[2]};
  }

  // As fixture members, the server and the prompts outlive the views, which are locals of the test
  // bodies.
  tavri::test::StubHttpServer server_;
  tavri::test::ScriptedPrompts prompts_;
  int startInterval_ = 0;
};

// Lit faces facing the camera keep their colour to a step or two.
testing::Matcher<std::array<int, 3>> debugViewColour(int r, int g, int b) {
  // Channels are compared as ints, so 255 accepts 252 to 258 and 0 accepts -3 to 3 without
  // wrapping round.
  return testing::ElementsAre(testing::AllOf(testing::Ge(r - 3), testing::Le(r + 3)),
                              testing::AllOf(testing::Ge(g - 3), testing::Le(g + 3)),
                              testing::AllOf(testing::Ge(b - 3), testing::Le(b + 3)));
}

struct DebugViewNameCase {
  const char* name;
  DebugViewName answer;
  const char* player;
};

class VtkDebugViewName : public VtkDebugViewTest, public testing::WithParamInterface<DebugViewNameCase> {};

TEST_P(VtkDebugViewName, TheScoreIsPostedUnderTheNameGiven) {
  const auto& c = GetParam();
  auto view = open(true, c.answer);
  // The last life lost: the game posts its score.
  BreakOut& game = *view->getBreakOut();
  game.lives = 1;
  // At -20 a step the ball goes from -995 to -1015 in the single update below, which costs the one
  // life left.
  game.ballY = -995;
  game.ballVy = -20;
  view->onBreakOutUpdate();
  QString post;
  // The request arrives through the event loop, so the loop has to run until the server has seen
  // it. Requests with another path are passed over.
  tavri::test::StubHttpServer::processEventsUntil([&] {
    for (const auto& request : server_.requests()) {
      if (request.startsWith("/scores/savescores.php?")) post = request;
    }
    return !post.isEmpty();
  });
  EXPECT_EQ(tavri::test::StubHttpServer::queryValue(post, "name"), QString::fromUtf8(c.player));
  EXPECT_EQ(tavri::test::StubHttpServer::queryValue(post, "game"), "BreakOut");
}

INSTANTIATE_TEST_SUITE_P(Answers, VtkDebugViewName,
                         testing::Values(DebugViewNameCase{"typed", {"Ada Lovelace", false}, "Ada Lovelace"},
                                         DebugViewNameCase{"emptyPlaysAsAnonymous", {"", false}, "Anonymous"},
                                         DebugViewNameCase{"cancelPlaysAsAnonymous", {"Ada", true}, "Anonymous"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VtkDebugViewTest, TheBrickGameOpensStepsEvery40MsAndDrawsItsPieces) {
  auto view = open(true);
  EXPECT_EQ(view->windowTitle(), "Breakout");
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->getSnake(), nullptr);
  EXPECT_EQ(startInterval_, 40);
  BreakOut& game = *view->getBreakOut();
  // One step at the start: the ball left its start by its speed.
  EXPECT_EQ(game.ballY, -900 + 20);
  view->onBreakOutUpdate();
  EXPECT_EQ(game.ballY, -900 + 40);

  // The paddle is 200 wide and paddleX is its left end, so its middle is at -300 + 100 = -200,
  // where the colour is read. The update after the change brings the drawing into line with the
  // game.
  game.paddleX = -300;
  view->onBreakOutUpdate();
  // The paddle's middle is white, a brick's middle blue, the field between them grey.
  EXPECT_THAT(colourAt(*view, -200, game.paddleY + 20, "VtkDebugView-breakout.png"), debugViewColour(255, 255, 255));
  const auto& brick = game.blocks.at(0);
  EXPECT_THAT(colourAt(*view, brick.x + brick.width / 2, brick.y + brick.height / 2), debugViewColour(0, 0, 255));
  const auto field = colourAt(*view, 500, 0);
  EXPECT_EQ(field[0], field[1]);
  EXPECT_EQ(field[1], field[2]);
  EXPECT_GE(field[0], 96);
  EXPECT_LE(field[0], 128);
}

// A case with a key ignores pointerX. With pointerX 1 the test works out the expected place from
// the pointer and does not read expected.
struct DebugViewPaddleCase {
  const char* name;
  double start;      // the paddle's left end before
  const char* key;   // a key, or none for the pointer
  int pointerX;      // display x of the pointer: 0 far left, -1 far right, 1 the middle
  double expected;   // the left end after; NaN: under the pointer
};

class VtkDebugViewPaddle : public VtkDebugViewTest, public testing::WithParamInterface<DebugViewPaddleCase> {};

TEST_P(VtkDebugViewPaddle, ThePaddleStaysBetweenTheWalls) {
  const auto& c = GetParam();
  auto view = open(true);
  BreakOut& game = *view->getBreakOut();
  game.paddleX = c.start;
  const int* size = view->screenWindow()->GetSize();
  if (c.key) {
    send(*view, vtkCommand::KeyPressEvent, 5, 5, c.key);
    EXPECT_EQ(game.paddleX, c.expected);
    return;
  }
  // Display columns run from 0 to width - 1, so a window 400 wide gives 0, 399 and 200.
  const int x = c.pointerX == 0 ? 0 : c.pointerX < 0 ? size[0] - 1 : size[0] / 2;
  send(*view, vtkCommand::MouseMoveEvent, x, size[1] / 2);
  if (c.pointerX == 1) {
    // The world point under the pointer depends on the camera and window size, so it is computed
    // here. The paddle centres on it, which puts its left end half a width, 100, to the left.
    const double world = tavri::test::worldAtDisplay(view->renderer(), x, size[1] / 2)[0];
    EXPECT_NEAR(game.paddleX, world - 100, 1e-9);
  } else {
    EXPECT_EQ(game.paddleX, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, VtkDebugViewPaddle,
    testing::Values(DebugViewPaddleCase{"rightBy40", 0, "Right", 0, 40},
                    DebugViewPaddleCase{"leftBy40", 0, "Left", 0, -40},
                    DebugViewPaddleCase{"rightStopsAtTheRightWall", 780, "Right", 0, 800},  // 800 + 200 = 1000
                    DebugViewPaddleCase{"leftStopsAtTheLeftWall", -990, "Left", 0, -1000},
                    DebugViewPaddleCase{"otherKeysDoNothing", 12, "Up", 0, 12},
                    DebugViewPaddleCase{"pointerFarLeft", 0, nullptr, 0, -1000},
                    DebugViewPaddleCase{"pointerFarRight", 0, nullptr, -1, 800},
                    DebugViewPaddleCase{"pointerInTheMiddle", 0, nullptr, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct DebugViewSnakeCase {
  const char* name;
  int segments;
  int interval;  // ms
};

class VtkDebugViewSnakeSpeed : public VtkDebugViewTest, public testing::WithParamInterface<DebugViewSnakeCase> {};

TEST_P(VtkDebugViewSnakeSpeed, TheSnakeSpeedsUpAsItGrows) {
  auto view = open(false);
  Snake& game = *view->getSnake();
  // A column going up from (500, 20) whose head moves right into free space; no food to eat.
  game.body.clear();
  // The first segment is the head, at (500, 20). The others lie straight above it, so a step right
  // to 520 meets none of them.
  for (int i = 0; i < GetParam().segments; ++i) game.body.push_back({500, 20 + 20 * i, 20, QColor(255, 255, 0)});
  game.food.clear();
  view->onSnakeUpdate();
  // An unchanged length shows that nothing was eaten, so the interval below belongs to the length
  // of the case.
  ASSERT_EQ(game.body.size(), std::size_t(GetParam().segments));
  EXPECT_EQ(game.body.front().x, 520);
  EXPECT_EQ(view->getTimer()->interval(), GetParam().interval);
  EXPECT_FALSE(view->getTimer()->isActive());  // the interval alone changes
}

// Each segment takes 2 ms off 133 until the interval reaches 33: 49 segments give 133 - 98 = 35
// and 50 give 33, while 60 would give 13 but stay at 33.
INSTANTIATE_TEST_SUITE_P(Lengths, VtkDebugViewSnakeSpeed,
                         testing::Values(DebugViewSnakeCase{"fourSegments", 4, 125},  // 133 - 8
                                         DebugViewSnakeCase{"fortyNine", 49, 35},
                                         DebugViewSnakeCase{"fifty", 50, 33},
                                         DebugViewSnakeCase{"sixty", 60, 33}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VtkDebugViewTest, TheSnakeGameOpensTurnsByTheArrowKeysAndStopsWhenClosed) {
  auto view = open(false);
  EXPECT_EQ(view->windowTitle(), "Snake");
  EXPECT_EQ(view->getBreakOut(), nullptr);
  EXPECT_EQ(startInterval_, 125);
  Snake& game = *view->getSnake();
  // The rows depend on their order: "x" expects the 2 that "Up" left behind. No update runs
  // between the keys, so the snake does not move while they are pressed.
  const struct {
    const char* key;
    int direction;
  } turns[] = {{"Left", 1}, {"Up", 2}, {"x", 2}, {"Down", 3}, {"Right", 1}};  // heading right: Left reverses
  for (const auto& turn : turns) {
    send(*view, vtkCommand::KeyPressEvent, 5, 5, turn.key);
    EXPECT_EQ(game.requestedDirection, turn.direction) << turn.key;
  }
  game.food.clear();
  view->onSnakeUpdate();
  const auto& head = game.body.front();
  // A segment is 20 wide with x and y at its corner, so adding 10 to both reads its middle.
  EXPECT_THAT(colourAt(*view, head.x + 10, head.y + 10, "VtkDebugView-snake.png"), debugViewColour(255, 255, 0));

  // Since open() stopped the timer, it must run again here, or the check after close() would hold
  // without close() doing anything.
  view->getTimer()->start();
  view->close();
  EXPECT_FALSE(view->getTimer()->isActive());
  EXPECT_FALSE(view->isVisible());
}

// The game window the stack view opened.
VtkDebugView* debugViewGameOf(const tavri::test::Probe<StackView>& stack) {
  // Null when there is no game window or it is of another type.
  return qobject_cast<VtkDebugView*>(stack.gameView());
}

TEST_F(VtkDebugViewTest, TheStackViewsKeysOpenANewGameEachTime) {
  tavri::test::Probe<StackView> stack;
  stack.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
  int asked = 0;
  const auto press = [&](const char* key) {
    // Ctrl counts as held for the duration of one key event and is released when the lambda
    // returns.
    tavri::test::HeldCtrl held;
    tavri::test::sendVtkEvent(stack.interactor(), vtkCommand::KeyPressEvent, 5, 5, key);
  };
  debugViewAnswerName(prompts_, {"One", false}, &asked);
  for (const char* key : {"b", "b", "b"}) press(key);
  // A QPointer turns null when its object is deleted, so the later check can see the first window
  // go without touching freed memory.
  QPointer<VtkDebugView> first = debugViewGameOf(stack);
  ASSERT_NE(first, nullptr);
  // Keeps the first game still while the second name dialog runs its event loop.
  first->getTimer()->stop();
  EXPECT_EQ(first->windowTitle(), "Breakout");

  debugViewAnswerName(prompts_, {"Two", false}, &asked);
  for (const char* key : {"w", "u", "r", "m"}) press(key);
  EXPECT_EQ(first, nullptr);  // the old game went first
  ASSERT_NE(debugViewGameOf(stack), nullptr);
  debugViewGameOf(stack)->getTimer()->stop();
  EXPECT_EQ(debugViewGameOf(stack)->windowTitle(), "Snake");
  // One dialog for each complete key sequence, not one for each key.
  EXPECT_EQ(asked, 2);
}

}  // namespace
