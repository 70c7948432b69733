// The stack view as the run's X server shows it while a modal dialog of the view is open.
#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVTKOpenGLNativeWidget.h>
#include <vtkRenderWindow.h>
#include <boost/numeric/interval.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Common/SaveImageDialog.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/StackView.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tavri/ms/IStorage.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScreenReadBack.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

// The view's rectangle on the screen as the X server shows it.
QImage stackViewOnScreenGrab(const QWidget& view) {
  return tavri::test::screenPixels(QRect(view.mapToGlobal(QPoint(0, 0)), view.size()));
}

// A colour of the ion image's colour map, not a grey of the background.
bool stackViewOnScreenColoured(const QColor& c) {
  return std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()) > 60;
}

// Pixels that differ by more than a rounding step.
int stackViewOnScreenDifferences(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int differences = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 12) {
        ++differences;
      }
    }
  }
  return differences;
}

TEST(StackViewUnderAModalDialog, KeepsItsIonImageOnScreen) {
  ViewDataCache::instance().clear();
  tavri::test::TempDir folder;
  TavriLabModel model("Model", nullptr);
  // 3 x 3 spots of 10 µm: nine intensities, nine colours of the colour map.
  model.setStorage(tavri::test::buildRasterProject(folder.file("p.tvl"), 3, 3, 10));
  model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());

  StackView view;
  // In a corner of the screen that the other tests' windows, on the same X server, seldom take.
  view.setGeometry(1300, 600, 500, 400);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  MzImageModel& ion = *model.getSpectraGroupModel().getMzImageModels().at(0);
  StackView::Items items;
  items.push_back(std::make_unique<MzViewItem>(&ion, &model, false));
  ion.setMzRange({MzImageModel::Interval(99, 101)});
  items.back()->setVisible(true);
  view.setItems(items);

  // What the user sees before: the ion image's spots differ from the background.
  QImage before;
  ASSERT_TRUE(tavri::test::screenReached([&] {
    view.raise();
    before = stackViewOnScreenGrab(view);
    return stackViewOnScreenColoured(before.pixelColor(before.rect().center()));
  })) << "the ion image shows";

  // The toolbar's "Save screenshot" asks for the picture's size in a modal dialog; the user
  // moves it aside and looks at the view.
  QToolButton* screenshot = nullptr;
  for (QToolBar* bar : view.findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) {
      if (action->text() == "Save screenshot") screenshot = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    }
  }
  ASSERT_NE(screenshot, nullptr);
  ASSERT_TRUE(screenshot->isVisible() && screenshot->width() > 0);
  int differences = -1;
  bool modal = false;
  tavri::test::ScriptedPrompts prompts;
  prompts.answerDialog<SaveImageDialog>([&](SaveImageDialog& dialog) {
    modal = dialog.isModal() || dialog.windowModality() != Qt::NonModal;
    dialog.move(view.mapToGlobal(QPoint(-dialog.width() - 40, 0)));
    QImage during;
    tavri::test::screenReached([&] {
      view.raise();
      during = stackViewOnScreenGrab(view);
      differences = stackViewOnScreenDifferences(before, during);
      return differences < before.width() * before.height() / 100;
    });
    during.save(QStringLiteral(TAVRI_NOTIFICATION_TEST_OUTPUT_DIR "/StackView-under-a-modal-dialog.png"));
    dialog.reject();
  });
  QTest::mouseClick(screenshot, Qt::LeftButton);
  EXPECT_TRUE(modal);
  EXPECT_GE(differences, 0) << "the dialog came up";
  EXPECT_LT(differences, before.width() * before.height() / 100) << "the view shows what it showed before";
}

// Counts the paints of a widget.
class StackViewOnScreenPaints : public QObject {
public:
  explicit StackViewOnScreenPaints(QWidget& widget) { widget.installEventFilter(this); }
  int paints() const { return paints_; }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints_;
    return false;
  }

private:
  int paints_ = 0;
};

// After an opening the view draws the first ion image's set-up while it is idle; the screen
// shows what the view's own frames show all the while.
TEST(StackViewOnScreenAfterAnOpening, ShowsWhatItsOwnFramesShowOnceIdle) {
  ViewDataCache::instance().clear();
  tavri::test::TempDir folder;
  TavriLabModel model("Model", nullptr);
  model.setStorage(tavri::test::buildRasterProject(folder.file("p.tvl"), 3, 3, 10));
  model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
  vtkSlidableColorbar colorbar;
  colorbar.setSpectraGroupModel(&model.getSpectraGroupModel());

  StackView view;
  view.setGeometry(1300, 600, 500, 400);
  view.setColorbar(&colorbar);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  auto* widget = view.findChild<QVTKOpenGLNativeWidget*>();
  ASSERT_TRUE(widget->isVisible() && widget->width() > 0 && widget->height() > 0);
  // The project's items, its m/z image row still without a value.
  StackView::Items items;
  items.push_back(std::make_unique<MzViewItem>(model.getSpectraGroupModel().getMzImageModels().at(0), &model, false));
  view.setItems(items);

  // Idle: the screen settles on a picture, the window's repaints composing the view's last frame.
  QImage idle;
  ASSERT_TRUE(tavri::test::screenReached([&] {
    view.raise();
    widget->update();
    const QImage now = stackViewOnScreenGrab(view);
    const bool settled = now == idle;
    idle = now;
    return settled;
  }));
  // A frame of the view's own, as the user's next action draws one, once the window shows it.
  const StackViewOnScreenPaints paints(*widget);
  widget->renderWindow()->Render();
  widget->update();
  ASSERT_TRUE(tavri::test::screenReached([&] { return paints.paints() > 0; }));
  const QImage own = stackViewOnScreenGrab(view);
  own.save(QStringLiteral(TAVRI_NOTIFICATION_TEST_OUTPUT_DIR "/StackView-after-an-opening.png"));
  EXPECT_EQ(stackViewOnScreenDifferences(idle, own), 0);
  EXPECT_TRUE(own == idle) << "the same pixels, to the last bit";
}

}  // namespace
