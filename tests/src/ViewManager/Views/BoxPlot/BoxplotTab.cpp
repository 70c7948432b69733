/*
 * Puts the real view manager over the test project and works the box plot through mouse and wheel
 * events, as a user would. The helpers look up the plot, its view and its rows anew on each call,
 * so they keep working after a redraw. Tests call showManager before they click, drag or take
 * pictures, since those need a laid out window.
 */
#include "tests/src/ViewManager/Views/BoxPlot/BoxplotTab.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsItem>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include "src/ViewManager/Views/BoxPlot/Box.h"
#include "src/ViewManager/Views/BoxPlot/BoxRow.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotGraphView.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotWidget.h"
#include "src/ViewManager/Views/BoxPlot/CloudParticle.h"

namespace tavri::test {

void BoxplotTab::SetUp() {
  // The project must stand first: the manager is set up on the model that the base class fills.
  BoxplotProject::SetUp();
  manager_.setup(&model_, !withVtkViews());
}

void BoxplotTab::showManager() {
  manager_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager_));
}

BoxplotWidget& BoxplotTab::plot() const {
  auto* plot = qobject_cast<BoxplotWidget*>(manager_.getTabs()->widget(withVtkViews() ? ViewManager::BOX_PLOT : 0));
  EXPECT_NE(plot, nullptr);
  return *plot;
}

BoxplotGraphView& BoxplotTab::view() const { return *plot().getView(); }

QToolButton* BoxplotTab::toolButton(const char* action) const {
  auto* bar = plot().findChild<QToolBar*>("toolBar");
  auto* found = plot().findChild<QAction*>(action);
  EXPECT_NE(found, nullptr) << action;
  return qobject_cast<QToolButton*>(bar->widgetForAction(found));
}

void BoxplotTab::click(const char* action) {
  QToolButton* button = toolButton(action);
  ASSERT_NE(button, nullptr);
  // QTest sends a click straight to the widget it is given, so a hidden or collapsed button has to
  // be ruled out here.
  ASSERT_TRUE(button->isVisible() && button->width() > 0 && button->height() > 0) << action;
  QTest::mouseClick(button, Qt::LeftButton);
}

void BoxplotTab::wheel(const QPoint& at, int steps) {
  QWidget* viewport = view().viewport();
  for (int i = 0; i < std::abs(steps); ++i) {
    // An angle delta of 120 is one notch of a common wheel; steps of -3 send three events of -120,
    // and 0 sends none.
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  }
}

void BoxplotTab::drag(Qt::MouseButton button, const QPoint& from, const QPoint& to) {
  QWidget* viewport = view().viewport();
  QTest::mousePress(viewport, button, Qt::NoModifier, from);
  // Qt 5's QTest::mouseMove on a widget carries no pressed button: the move a dragging mouse sends.
  QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, button, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, button, Qt::NoModifier, to);
}

QPoint BoxplotTab::onScreen(const QGraphicsItem& item) const {
  // The result holds for the current zoom and scroll position only; ask again after turning the
  // wheel.
  return view().mapFromScene(item.sceneBoundingRect().center());
}

std::vector<Box*> BoxplotTab::boxes(std::size_t row) const {
  const auto& rows = plot().getRows();
  // A row that does not exist gives an empty list, so a caller's at(0) throws instead of reading
  // past the end.
  return row < rows.size() ? rows[row]->getBoxes() : std::vector<Box*>();
}

std::vector<CloudParticle*> BoxplotTab::particles(const Box& box) {
  // The box makes them in the order of its outside points.
  return box.getParticles();
}

QImage BoxplotTab::screen() const {
  return view().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void BoxplotTab::keep(const QImage& image, const char* name) {
  const QString folder = QString(TAVRI_BOXPLOT_TEST_OUTPUT_DIR);
  QDir().mkpath(folder);
  image.save(folder + "/" + name + ".png");
}

}  // namespace tavri::test
