// A view's frame after a change the user makes elsewhere in the view's window, as the X
// server shows it: rendered once, before the window's repaint, so that one repaint shows it.
#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QVTKOpenGLNativeWidget.h>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Common/CentroidAndWidthWidget.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/StackView.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Quantity.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScreenReadBack.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

// A colour of the ion image's colour map, not a grey of the background.
bool abstractVtkViewOnScreenColoured(const QColor& c) {
  return std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()) > 60;
}

// The renders of one render window and the composes of the window around it, in order: each
// compose notes how many renders came before it.
class AbstractVtkViewOnScreenFrames {
public:
  explicit AbstractVtkViewOnScreenFrames(QVTKOpenGLNativeWidget& widget) : window_(widget.renderWindow()) {
    counter_->SetClientData(&renders_);
    counter_->SetCallback([](vtkObject*, unsigned long, void* renders, void*) { ++*static_cast<int*>(renders); });
    tag_ = window_->AddObserver(vtkCommand::StartEvent, counter_);
    // Qt swaps the window's buffers once per compose and then tells every GL widget in it.
    connection_ = QObject::connect(&widget, &QOpenGLWidget::frameSwapped, [this] { composes_.push_back(renders_); });
  }
  ~AbstractVtkViewOnScreenFrames() {
    window_->RemoveObserver(tag_);
    QObject::disconnect(connection_);
  }
  int renders() const { return renders_; }
  const std::vector<int>& composes() const { return composes_; }

private:
  vtkRenderWindow* window_;
  vtkNew<vtkCallbackCommand> counter_;
  unsigned long tag_ = 0;
  QMetaObject::Connection connection_;
  int renders_ = 0;
  std::vector<int> composes_;
};

TEST(AbstractVtkViewOnScreen, AnIonImageTypedBesideTheViewIsRenderedOnceAndShownByTheWindowsNextRepaint) {
  ViewDataCache::instance().clear();
  tavri::test::TempDir folder;
  TavriLabModel model("Model", nullptr);
  // 3 x 3 spots of 10 µm; spot k has the intensity k + 1 at m/z 100 and nothing elsewhere.
  model.setStorage(tavri::test::buildRasterProject(folder.file("p.tvl"), 3, 3, 10));
  model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
  MzImageModel& ion = *model.getSpectraGroupModel().getMzImageModels().at(0);

  // The m/z field above the stack view in one window, as the main window holds the side
  // panel's m/z row and the view; the field's edit sets the image's interval as the row does.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new CentroidAndWidthWidget;
  field->setWidth(tavri::ms::Quantity(0.5, tavri::ms::QuantityUnit::DALTON));
  layout->addWidget(field);
  auto* view = new StackView;
  layout->addWidget(view, 1);
  QObject::connect(field, &CentroidAndWidthWidget::valueEdited, [&] { ion.setMzRange({field->getInterval()}); });
  StackView::Items items;
  items.push_back(std::make_unique<MzViewItem>(&ion, &model, false));
  items.back()->setVisible(true);
  view->setItems(items);
  // No blinking cursor: its repaints would come whenever the run is slow.
  const int flashTime = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);
  // In a corner of the screen that the other tests' windows, on the same X server, seldom take.
  window.setGeometry(1300, 500, 500, 500);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  auto* renderWidget = view->findChild<QVTKOpenGLNativeWidget*>();
  ASSERT_NE(renderWidget, nullptr);
  ASSERT_TRUE(renderWidget->isVisible() && renderWidget->width() > 100 && renderWidget->height() > 100);
  const QPoint centre = renderWidget->mapToGlobal(renderWidget->rect().center());
  const auto centrePixel = [&] { return tavri::test::screenPixels(QRect(centre, QSize(1, 1))).pixelColor(0, 0); };
  // Without an interval the view shows its background.
  ASSERT_TRUE(tavri::test::screenReached([&] {
    window.raise();
    return renderWidget->renderWindow()->GetSize()[0] > 0 && !abstractVtkViewOnScreenColoured(centrePixel());
  }));

  auto* centroid = field->findChild<QDoubleSpinBox*>("centroidBox");
  ASSERT_NE(centroid, nullptr);
  ASSERT_TRUE(centroid->isVisible() && centroid->width() > 0 && centroid->height() > 0);
  QTest::mouseClick(centroid, Qt::LeftButton);
  QTest::keyClick(centroid, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(centroid, "100");
  // The typed text is on screen before Return.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

  AbstractVtkViewOnScreenFrames frames(*renderWidget);
  QTest::keyClick(centroid, Qt::Key_Return);
  ASSERT_TRUE(tavri::test::screenReached([&] { return abstractVtkViewOnScreenColoured(centrePixel()); }))
      << "the ion image shows";
  // Whatever was still asked for runs now.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  QApplication::setCursorFlashTime(flashTime);

  EXPECT_EQ(frames.renders(), 1) << "one frame for the new image";
  // One compose of the window, after the render: the field's new text and the frame together.
  EXPECT_THAT(frames.composes(), testing::ElementsAre(1));
}

}  // namespace
