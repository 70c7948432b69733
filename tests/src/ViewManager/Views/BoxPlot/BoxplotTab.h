#pragma once

#include <QImage>
#include <QPoint>

#include <cstddef>
#include <vector>

#include "src/ViewManager/ViewManager.h"
#include "tests/src/ViewManager/Views/BoxPlot/BoxplotProject.h"

class Box;
class BoxplotGraphView;
class CloudParticle;
class BoxplotWidget;
class QGraphicsItem;
class QToolButton;

namespace tavri::test {

/// The box plot as the user meets it: the real view manager over the project's central model,
/// with VTK views disabled unless the test says otherwise (then the box plot is its only tab).
class BoxplotTab : public BoxplotProject {
protected:
  void SetUp() override;
  /// With VTK views the box plot is tab 3 of seven.
  virtual bool withVtkViews() const { return false; }

  /// The view manager on screen at its default size.
  void showManager();
  BoxplotWidget& plot() const;
  BoxplotGraphView& view() const;
  /// The tool button of the action with this object name ("actionSwapAxes", ...).
  QToolButton* toolButton(const char* action) const;
  /// A left click on the visible tool button.
  void click(const char* action);

  /// The wheel turned by whole steps (up when positive) with the mouse at the viewport position.
  void wheel(const QPoint& at, int steps);
  /// A press, one move with the button held, and a release on the viewport.
  void drag(Qt::MouseButton button, const QPoint& from, const QPoint& to);
  /// Where the user sees the item's centre, in viewport coordinates.
  QPoint onScreen(const QGraphicsItem& item) const;
  /// The boxes of a row of the plot, left to right.
  std::vector<Box*> boxes(std::size_t row) const;
  /// The particles of a box, ascending by intensity.
  static std::vector<CloudParticle*> particles(const Box& box);
  /// What the viewport shows.
  QImage screen() const;
  /// Keeps a picture in the build folder for a look.
  static void keep(const QImage& image, const char* name);

  ViewManager manager_;
};

}  // namespace tavri::test
