/*
 * Runs one of two small games in a VTK window: each timer tick advances the game object, drops the
 * previous scene and rebuilds it from the game's fields. The constructor sets just one of the two
 * game pointers, so the other game's slots must not be called. Key and mouse slots do not repaint;
 * what they change shows at the next tick.
 */
#include "src/ViewManager/Views/VtkDebugView.h"

#include <QCloseEvent>
#include <QInputDialog>
#include <QTimer>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkLineSource.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRegularPolygonSource.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>

#include <algorithm>

#include "Common/onlinehighscore/BreakOut.h"
#include "Common/onlinehighscore/Snake.h"
#include "Common/prompts/Prompts.h"

namespace {

constexpr double vtkDebugViewBrickField = 1000;   // the brick field is ±1000 on both axes
constexpr double vtkDebugViewSnakeField = 1000;   // the snake field is 0 … 1000 on both axes
constexpr double vtkDebugViewPaddleStep = 40;
constexpr double vtkDebugViewPaddleHeight = 40;
constexpr int vtkDebugViewBrickInterval = 40;     // ms
constexpr int vtkDebugViewSnakeInterval = 125;    // ms
// Also caps the segment count in onSnakeUpdate. The speed-up ends at 50 segments: 133 − 2 × 50 =
// 33.
constexpr int vtkDebugViewSnakeSlowest = 133;     // ms, less 2 per segment
constexpr int vtkDebugViewSnakeFastest = 33;      // ms

// VTK takes channels from 0 to 1, so 128 becomes about 0.502; the colour's alpha is dropped.
void vtkDebugViewColour(vtkActor* actor, const QColor& color) {
  actor->GetProperty()->SetColor(color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0);
}

}  // namespace

VtkDebugView::VtkDebugView(bool breakout) : AbstractVtkView(nullptr) {
  QString name = prompts().getText(this, tr("Enter name"), tr("Name:"));
  if (name.isEmpty()) name = QStringLiteral("Anonymous");
  // Needed before the first update below, as onSnakeUpdate reads and sets its interval.
  timer_ = new QTimer(this);
  eventConnections_ = vtkSmartPointer<vtkEventQtSlotConnect>::New();
  if (breakout) {
    brickGame_ = new BreakOut(this);
    brickGame_->setName(name);
    setWindowTitle(QStringLiteral("Breakout"));
    // Called by hand so that resetCamera below finds actors to fit; it also plays the game's first
    // step.
    onBreakOutUpdate();
  } else {
    snakeGame_ = new Snake(this);
    snakeGame_->setName(name);
    setWindowTitle(QStringLiteral("Snake"));
    onSnakeUpdate();
  }
  resetCamera();
  setBackgroundColorGradient(QColor(128, 128, 128), QColor(96, 96, 96));
  show();
  // With observers of their own for these events the camera style leaves them to the game.
  if (breakout) {
    connect(timer_, &QTimer::timeout, this, &VtkDebugView::onBreakOutUpdate);
    eventConnections_->Connect(interactionStyle_, vtkCommand::KeyPressEvent, this,
                               SLOT(onKeyPressBreakout(vtkObject*)));
    eventConnections_->Connect(interactionStyle_, vtkCommand::MouseMoveEvent, this, SLOT(onMouseMove(vtkObject*)));
    timer_->start(vtkDebugViewBrickInterval);
  } else {
    connect(timer_, &QTimer::timeout, this, &VtkDebugView::onSnakeUpdate);
    eventConnections_->Connect(interactionStyle_, vtkCommand::KeyPressEvent, this, SLOT(onKeyPressSnake(vtkObject*)));
    // Replaces the interval set by the first onSnakeUpdate; the next update goes back to the one
    // based on length.
    timer_->start(vtkDebugViewSnakeInterval);
  }
}

// The timer and the connected slots are cut off first, because QObject's destructor deletes the
// child timer only after this body.
VtkDebugView::~VtkDebugView() {
  timer_->stop();
  eventConnections_->Disconnect();
}

void VtkDebugView::resetCamera() {
  renderer_->ResetCamera();
  renderer_->GetActiveCamera()->SetViewUp(0, 1, 0);
  repaintRenderWidget();
}

void VtkDebugView::closeEvent(QCloseEvent* event) {
  timer_->stop();
  AbstractVtkView::closeEvent(event);
}

// (x, y) is the lower left corner for positive sizes. The points must follow the rim, or the quad
// would fold over itself. The local handles let go on return; the renderer's reference keeps the
// actor alive.
void VtkDebugView::addRectangle(double x, double y, double width, double height, const QColor& color) {
  vtkNew<vtkPoints> points;
  points->InsertNextPoint(x, y, 0);
  points->InsertNextPoint(x + width, y, 0);
  points->InsertNextPoint(x + width, y + height, 0);
  points->InsertNextPoint(x, y + height, 0);
  vtkNew<vtkCellArray> quad;
  const vtkIdType corners[4] = {0, 1, 2, 3};
  quad->InsertNextCell(4, corners);
  vtkNew<vtkPolyData> data;
  data->SetPoints(points);
  data->SetPolys(quad);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputData(data);
  vtkNew<vtkActor> actor;
  actor->SetMapper(mapper);
  vtkDebugViewColour(actor, color);
  renderer_->AddActor(actor);
}

void VtkDebugView::addLine(double x1, double y1, double x2, double y2) {
  vtkNew<vtkLineSource> line;
  line->SetPoint1(x1, y1, 0);
  line->SetPoint2(x2, y2, 0);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(line->GetOutputPort());
  vtkNew<vtkActor> actor;
  actor->SetMapper(mapper);
  actor->GetProperty()->SetLineWidth(4);
  renderer_->AddActor(actor);
}

void VtkDebugView::addBall(double x, double y, double radius, const QColor& color) {
  vtkNew<vtkRegularPolygonSource> ball;
  ball->SetNumberOfSides(50);
  ball->SetRadius(radius);
  ball->SetCenter(x, y, 0);
  vtkNew<vtkPolyDataMapper> mapper;
  mapper->SetInputConnection(ball->GetOutputPort());
  vtkNew<vtkActor> actor;
  actor->SetMapper(mapper);
  vtkDebugViewColour(actor, color);
  renderer_->AddActor(actor);
}

// The position is in window pixels from the lower left, so the text ignores the camera.
void VtkDebugView::addText(int x, int y, const QString& text) {
  vtkNew<vtkTextActor> actor;
  actor->SetDisplayPosition(x, y);
  actor->SetInput(text.toUtf8().constData());
  renderer_->AddActor2D(actor);
}

void VtkDebugView::onBreakOutUpdate() {
  BreakOut& game = *brickGame_;
  game.update();
  // Clearing takes the texts away too; without it each tick would pile another scene on the last.
  renderer_->RemoveAllViewProps();
  for (const auto& block : game.blocks) addRectangle(block.x, block.y, block.width, block.height, block.color);
  addBall(game.ballX, game.ballY, game.ballRadius, game.ballColor);
  const double f = vtkDebugViewBrickField;
  addLine(-f, -f, f, -f);
  addLine(-f, -f, -f, f);
  addLine(f, f, f, -f);
  addLine(f, f, -f, f);
  addText(4, 4, QStringLiteral("Lives: ") + QString::number(game.lives) + QStringLiteral("\r\nScore: ") +
                    QString::number(game.getScore()));
  addText(4, 130, game.getHighscoreText());
  addRectangle(game.paddleX, game.paddleY, game.paddleWidth, vtkDebugViewPaddleHeight, game.paddleColor);
  repaintRenderWidget();
}

void VtkDebugView::onSnakeUpdate() {
  Snake& game = *snakeGame_;
  game.update();
  // The cap keeps the cast and the doubling within int for a body of any length. 10 segments give
  // 113 ms; 100 would give −67, which the floor lifts to 33.
  const int segments = static_cast<int>(std::min<std::size_t>(game.body.size(), vtkDebugViewSnakeSlowest));
  const int interval = std::max(vtkDebugViewSnakeSlowest - 2 * segments, vtkDebugViewSnakeFastest);
  // Setting the interval of a running timer restarts it, so an unchanged value is left alone.
  if (timer_->interval() != interval) timer_->setInterval(interval);
  renderer_->RemoveAllViewProps();
  for (const auto& cell : game.body) addRectangle(cell.x, cell.y, cell.size, cell.size, cell.color);
  for (const auto& cell : game.food) addRectangle(cell.x, cell.y, cell.size, cell.size, cell.color);
  const double f = vtkDebugViewSnakeField;
  addLine(0, 0, f, 0);
  addLine(f, 0, f, f);
  addLine(f, f, 0, f);
  addLine(0, f, 0, 0);
  addText(4, 4, QStringLiteral("Score: ") + QString::number(game.getScore()));
  addText(4, 130, game.getHighscoreText());
  repaintRenderWidget();
}

// The limits apply to the left end, so the right one is less the width: a paddle 200 wide stays
// within −1000 … 800. std::clamp needs a paddle no wider than the field, 2000.
void VtkDebugView::movePaddleTo(double x) {
  const double f = vtkDebugViewBrickField;
  brickGame_->paddleX = std::clamp(x, -f, f - brickGame_->paddleWidth);
}

void VtkDebugView::onKeyPressBreakout(vtkObject*) {
  const char* symbol = interactor_->GetKeySym();
  const QString key = symbol ? QString::fromLatin1(symbol) : QString();
  if (key == "Left") movePaddleTo(brickGame_->paddleX - vtkDebugViewPaddleStep);
  if (key == "Right") movePaddleTo(brickGame_->paddleX + vtkDebugViewPaddleStep);
}

// The pointer's pixel becomes a world x through the current camera, so the zoom is allowed for.
// movePaddleTo wants the left end: x = 100 with a width of 200 gives 0.
void VtkDebugView::onMouseMove(vtkObject*) {
  const int* position = interactor_->GetEventPosition();
  vtkNew<vtkCoordinate> coordinate;
  coordinate->SetCoordinateSystemToViewport();
  coordinate->SetValue(position[0], position[1]);
  const double* world = coordinate->GetComputedWorldValue(renderer_);
  movePaddleTo(world[0] - brickGame_->paddleWidth / 2);
}

void VtkDebugView::onKeyPressSnake(vtkObject*) {
  const char* symbol = interactor_->GetKeySym();
  const QString key = symbol ? QString::fromLatin1(symbol) : QString();
  // The index is the number handed to setDirection, 0 for left to 3 for down, so the order of the
  // names matters.
  const QString keys[] = {"Left", "Right", "Up", "Down"};
  for (int direction = 0; direction < 4; ++direction) {
    if (key == keys[direction]) snakeGame_->setDirection(direction);
  }
}
