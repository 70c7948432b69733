/*
 * Drives the connector between the project model and the stack, tile and 3-D views, by calling its
 * slots, by sending mouse events to a view or by emitting a view's signal. Results are read from
 * the model: the active spot, the selected and shown regions, the m/z images, and the regions in
 * storage. The tests share one row of four spots, so distances and outlines can be worked out by
 * hand. Where a call opens a dialog, its answer must be queued beforehand, because the call
 * returns only after the dialog closes.
 */
#include "src/ViewManager/SpatialViewModelConnector.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTreeView>
#include <QVTKOpenGLNativeWidget.h>

#include <gmock/gmock.h>

#include <vtkCommand.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/ViewManager/Managers/ItemManager.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/StackView.h"
#include "src/ViewManager/Views/TileView.h"
#include "src/ViewManager/Views/View3D.h"
#include "Common/notificationcenter/NotificationWidget.h"
#include "Common/notificationcenter/NotificationCenter.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"
#include "tests/src/ViewManager/SpotRowProject.h"
#include "tests/src/ViewManager/Views/SpatialViewTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/Probe.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Point = SpatialViewModelConnector::Point;

// A modifier key held as the keyboard holds it while the object exists; released on the way out.
class HeldModifier {
public:
  HeldModifier(Qt::Key key, Qt::KeyboardModifier modifier) : key_(key) {
    // The connector's slots take no modifier argument, so the key has to arrive as an event that
    // Qt processes. The widget is never shown and serves just as its receiver.
    QTest::keyPress(&widget_, key, modifier);
  }
  // Released with no modifier, so that later clicks in the same test count as plain ones.
  ~HeldModifier() { QTest::keyRelease(&widget_, key_, Qt::NoModifier); }
  // A copy would release the same key a second time.
  HeldModifier(const HeldModifier&) = delete;
  HeldModifier& operator=(const HeldModifier&) = delete;

private:
  Qt::Key key_;
  QWidget widget_;
};

// The point has as many coordinates as values, which lets a test pass one with too few.
Point connectorPoint(std::vector<double> values) {
  Point point(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) point(k) = values[k];
  return point;
}

tavri::ms::PolygonSet connectorRectangle(double x0, double y0, double x1, double y1) {
  tavri::ms::PolygonSet outline;
  // The corners go around the rectangle, starting at (x0, y0); listed crosswise they would give an
  // outline that cuts itself.
  outline.addPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  return outline;
}

// Four spots of 50 × 50 in a row, 100 apart: spot k at world (100 k, 0). Both views are bound
// through the connector to the model, which shows the spectra group.
class SpatialViewModelConnectorTest : public testing::Test {
protected:
  void SetUp() override {
    // The cache is shared by the whole process, so entries from an earlier test would otherwise
    // still be there.
    ViewDataCache::instance().clear();
    model_.setStorage(tavri::test::buildSpotRow(folder_.file("p.tvl"), 100));
    // The root region's outline around the four spots' cells.
    model_.getStorage()->setPolygons(*model_.getStorage()->getRootRegion(), connectorRectangle(-50, -50, 350, 50));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    // Bound after the storage and the spectra group are set, so the connector has to take over
    // what the model already shows.
    connector_.setModel(&model_);
  }

  // Unbinds while the model and all three views still exist, before the members are destroyed.
  void TearDown() override { connector_.setModel(nullptr); }

  // Puts the region into storage under the root region. It is not shown or selected until show()
  // or select() gives it a model.
  std::shared_ptr<tavri::ms::Region> addRegion(const std::string& name, std::vector<std::uint64_t> spots,
                                               const tavri::ms::PolygonSet& outline) {
    auto storage = model_.getStorage();
    return storage->addRegion(*storage->getRootRegion(), tavri::ms::ObjectName(name), spots, outline);
  }

  // The region shown in the list "Regions".
  RegionModel* show(const std::shared_ptr<tavri::ms::Region>& region) {
    // The model joins the list empty and gets its region afterwards, so listeners see two changes.
    RegionModel* model = model_.getRegions().add();
    model->setRegion(region);
    return model;
  }

  // The names come in the order of selection; a test that does not care about it has to sort them.
  std::vector<std::string> selectedNames() {
    std::vector<std::string> names;
    auto& selected = model_.getSelectedRegions();
    for (std::size_t i = 0; i < selected.size(); ++i) {
      names.push_back(selected.at(static_cast<int>(i))->getRegion()->getName().toString());
    }
    return names;
  }

  // Selects through the model alone, so a starting selection does not depend on the connector's
  // click rules.
  void select(const std::shared_ptr<tavri::ms::Region>& region) {
    model_.getSelectedRegions().add()->setRegion(region);
  }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  tavri::test::Probe<StackView> stackView_;
  TileView tileView_;
  tavri::test::Probe<View3D> view3D_;
  // Declared last because it holds pointers to the three views, so it is destroyed before them.
  SpatialViewModelConnector connector_{&stackView_, &tileView_, &view3D_};
};

// A click in world coordinates and the spot that should be active after it, or NO_SPOT.
struct PickCase {
  const char* name;
  std::vector<double> click;
  tavri::ms::Spot expected;
};

class SpatialViewModelConnectorPickTest : public SpatialViewModelConnectorTest,
                                          public testing::WithParamInterface<PickCase> {};

TEST_P(SpatialViewModelConnectorPickTest, PicksTheNearestSpotWithinOneSpotExtent) {
  // No case expects spot 3, so a click that is ignored cannot pass, and NO_SPOT means that the old
  // spot was really cleared.
  model_.setActiveSpot(3);
  // A distance equal to the extent still counts. The click at x = 250 is 50 from spots 2 and 3,
  // and the smaller index wins; at 350.001 the nearest spot, 3, is 50.001 away and none is picked.
  connector_.onClicked2d(connectorPoint(GetParam().click));
  EXPECT_EQ(model_.getActiveSpot(), GetParam().expected);
}

// The threshold is the spots' extent, 50; spots lie at x = 0, 100, 200, 300.
INSTANTIATE_TEST_SUITE_P(
    Connector, SpatialViewModelConnectorPickTest,
    testing::Values(PickCase{"onTheSpot", {100, 0, 0}, 1}, PickCase{"oneExtentAbove", {200, 50, 0}, 2},
                    PickCase{"tieBetweenTwoTakesTheSmallerIndex", {250, 0, 0}, 2},
                    PickCase{"justBeyondOneExtent", {350.001, 0, 0}, tavri::ms::NO_SPOT},
                    PickCase{"beforeTheFirst", {0, -50.001, 0}, tavri::ms::NO_SPOT},
                    PickCase{"twoCoordinatesOnly", {100, 0}, tavri::ms::NO_SPOT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpatialViewModelConnectorTest, OnlySpotsOfShownObjectsArePicked) {
  // With no spectra group and no region shown, no spot can be picked, even by a click right on
  // spot 1.
  model_.getSpectraGroupModel().setSpectraGroup(nullptr);
  connector_.onClicked2d(connectorPoint({100, 0, 0}));
  EXPECT_EQ(model_.getActiveSpot(), tavri::ms::NO_SPOT);
  show(addRegion("Right", {2, 3}, connectorRectangle(150, -50, 350, 50)));
  // Spots 1 and 2 are equally far: spot 1 would win, but nothing shows it.
  connector_.onClicked2d(connectorPoint({150, 0, 0}));
  EXPECT_EQ(model_.getActiveSpot(), 2u);
}

TEST_F(SpatialViewModelConnectorTest, AThreeDClickWithoutThreeDRegistrationDoesNothing) {
  // A 2-D click at the same point would make spot 1 active, so a 3 left in place shows that the
  // 3-D click was dropped.
  model_.setActiveSpot(3);
  connector_.onClicked3d(connectorPoint({100, 0, 0}));
  EXPECT_EQ(model_.getActiveSpot(), 3u);
}

TEST_F(SpatialViewModelConnectorTest, AClickInTheThreeDViewClearsTheRegionSelection) {
  select(addRegion("Left", {0, 1}, connectorRectangle(-40, -40, 140, 40)));
  tavri::test::sendVtkEvent(view3D_.interactor(), vtkCommand::LeftButtonPressEvent, 10, 10);
  // Released at the pixel where it was pressed, which makes it a click and not a drag.
  tavri::test::sendVtkEvent(view3D_.interactor(), vtkCommand::LeftButtonReleaseEvent, 10, 10);
  EXPECT_THAT(selectedNames(), IsEmpty());
}

TEST_F(SpatialViewModelConnectorTest, EveryViewShowsTheItemManagersItems) {
  // The m/z image the spectra group shows, and a region.
  model_.getSpectraGroupModel().getMzImageModels().at(0)->setMzRange({MzImageModel::Interval(99, 101)});
  show(addRegion("Left", {0, 1}, connectorRectangle(-40, -40, 140, 40)));
  const auto& items = connector_.getItemManager()->getItems();
  ASSERT_EQ(items.size(), 2u);
  // A bookmark's "Volumes" reaches every item the 3-D view was given.
  view3D_.onDisplayModeChanged("Volumes");
  // The mode is set on the 3-D view alone and read from the manager's items, which shows that the
  // view holds these same items and not copies.
  for (const auto& item : items) EXPECT_EQ(item->getDisplayMode(), 1) << item->itemType();
  // One tile for each item: the m/z image and the region.
  EXPECT_EQ(tileView_.getTileCount(), 2u);
}

TEST_F(SpatialViewModelConnectorTest, UnboundNoChangeOfTheOldModelReachesTheViews) {
  const auto region = addRegion("Left", {0, 1}, connectorRectangle(-40, -40, 140, 40));
  connector_.setModel(nullptr);
  // Unbinding does not empty the list, so the count is taken here and compared after the old model
  // has changed.
  const std::size_t items = connector_.getItemManager()->getItems().size();
  show(region);
  model_.getSpectraGroupModel().getMzImageModels().add();
  EXPECT_EQ(connector_.getItemManager()->getItems().size(), items);
  // Closing the project resets every model inside it (the component analysis too); the items
  // of the old m/z images go with their models.
  model_.clear();
  // Items still depend on the models they were made for, even after unbinding, and must not
  // outlive them.
  EXPECT_TRUE(connector_.getItemManager()->getItems().empty());
}

TEST_F(SpatialViewModelConnectorTest, TheThresholdIsKeptUntilTheProjectChanges) {
  const auto registration = model_.getInitialRegistration();
  EXPECT_EQ(connector_.getSpotExtentThreshold(*registration), 50);
  // The change of project drops the kept value. The same registration then gives 0, as there are
  // no spots left to measure.
  model_.setStorage(nullptr);
  EXPECT_EQ(connector_.getSpotExtentThreshold(*registration), 0);
}

TEST_F(SpatialViewModelConnectorTest, AClickInTheStackViewPicksTheSpotUnderIt) {
  stackView_.resize(400, 300);
  stackView_.show();
  // The view needs an exposed window and a first render before the camera is placed and the centre
  // is read, because display coordinates depend on the real window size.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&stackView_));
  stackView_.screenWindow()->Render();
  tavri::test::placePixelCamera(stackView_.renderer());
  const auto centre = tavri::test::displayCentre(stackView_.renderer());
  // World (100, 10): 10 pixels above spot 1, which lies 100 pixels right of the centre.
  tavri::test::sendVtkEvent(stackView_.interactor(), vtkCommand::LeftButtonPressEvent, centre[0] + 100, centre[1] + 10);
  tavri::test::sendVtkEvent(stackView_.interactor(), vtkCommand::LeftButtonReleaseEvent, centre[0] + 100,
                            centre[1] + 10);
  // The click is 10 away from spot 1, well inside the extent of 50, so the path from mouse event
  // to world point to spot is covered without needing an exact hit.
  EXPECT_EQ(model_.getActiveSpot(), 1u);
}

TEST_F(SpatialViewModelConnectorTest, WithFillingsShownTheLastListedRegionUnderTheClickIsSelected) {
  show(addRegion("Left", {0, 1}, connectorRectangle(-50, -50, 150, 50)));
  show(addRegion("Middle", {1, 2}, connectorRectangle(50, -50, 250, 50)));
  // x = 100 lies in both outlines, Left up to 150 and Middle from 50.
  connector_.onClicked2d(connectorPoint({100, 0, 0}));
  EXPECT_THAT(selectedNames(), IsEmpty());  // fillings are hidden at first

  connector_.onShowRegionInnerChanged(true);
  connector_.onClicked2d(connectorPoint({100, 0, 0}));
  // Both regions are hit, and the one shown later wins; the click selects one region, not all
  // those under it.
  EXPECT_THAT(selectedNames(), ElementsAre("Middle"));
  connector_.onClicked2d(connectorPoint({0, 0, 0}));
  // x = 0 is in Left alone. A plain click replaces the selection, so Middle goes.
  EXPECT_THAT(selectedNames(), ElementsAre("Left"));
  connector_.onClicked2d(connectorPoint({0, 0, 0}));  // the selected one again: deselected
  EXPECT_THAT(selectedNames(), IsEmpty());
}

TEST_F(SpatialViewModelConnectorTest, ModifiersDecideWhatAClickedRegionDoesToTheSelection) {
  const RegionModel* left = show(addRegion("Left", {0, 1}, connectorRectangle(-50, -50, 150, 50)));
  const RegionModel* right = show(addRegion("Right", {2, 3}, connectorRectangle(150, -50, 350, 50)));
  // The slot is called directly with a region, as though the view had found it, so that only the
  // selection rules are tested.
  connector_.onRegionModelSelectedFromView(left);
  EXPECT_THAT(selectedNames(), ElementsAre("Left"));
  {
    HeldModifier shift(Qt::Key_Shift, Qt::ShiftModifier);
    connector_.onRegionModelSelectedFromView(right);
    // A null model stands for a click beside every region. With Shift held it clears nothing, and
    // the click on Right before it changed nothing either.
    connector_.onRegionModelSelectedFromView(nullptr);
    EXPECT_THAT(selectedNames(), ElementsAre("Left"));
  }
  {
    HeldModifier ctrl(Qt::Key_Control, Qt::ControlModifier);
    connector_.onRegionModelSelectedFromView(right);
    EXPECT_THAT(selectedNames(), ElementsAre("Left", "Right"));
    connector_.onRegionModelSelectedFromView(nullptr);
    // With Ctrl held, a click beside the regions keeps the selection, so a slip while collecting
    // several does not lose them.
    EXPECT_THAT(selectedNames(), ElementsAre("Left", "Right"));
    // This model is from the list of shown regions while the selection holds models of its own, so
    // the two have to be matched by region and not by pointer.
    connector_.onRegionModelSelectedFromView(left);
    EXPECT_THAT(selectedNames(), ElementsAre("Right"));
  }
  // A selected region's own preview model, as the view hands it back: deselected.
  connector_.onRegionModelSelectedFromView(model_.getSelectedRegions().at(0));
  EXPECT_THAT(selectedNames(), IsEmpty());
  connector_.onRegionModelSelectedFromView(right);
  // Without a modifier, a click beside the regions clears the selection.
  connector_.onRegionModelSelectedFromView(nullptr);
  EXPECT_THAT(selectedNames(), IsEmpty());
}

// One drag of the selection rectangle: the key held, the selection before it, the rectangle and
// the selection after it.
struct RectangleCase {
  const char* name;
  Qt::Key key;  // Qt::Key_unknown: none held
  Qt::KeyboardModifier modifier;
  std::vector<const char*> selectedBefore;
  std::array<double, 4> rectangle;  // x0, y0, x1, y1
  // In alphabetical order, because the test sorts the names before it compares them.
  std::vector<std::string> selectedAfter;
};

class SpatialViewModelConnectorRectangleTest : public SpatialViewModelConnectorTest,
                                               public testing::WithParamInterface<RectangleCase> {};

// "Left" covers spots 0 and 1, "Right" spots 2 and 3, "Wide" all of them, each inside the root
// region's outline.
TEST_P(SpatialViewModelConnectorRectangleTest, SelectsTheRegionsWhollyInside) {
  std::map<std::string, std::shared_ptr<tavri::ms::Region>> regions;
  regions["Left"] = addRegion("Left", {0, 1}, connectorRectangle(-40, -40, 140, 40));
  regions["Right"] = addRegion("Right", {2, 3}, connectorRectangle(160, -40, 340, 40));
  regions["Wide"] = addRegion("Wide", {0, 1, 2, 3}, connectorRectangle(-45, -45, 345, 45));
  // Selected before a key is held, so the modifier acts on the rectangle alone.
  for (const char* name : GetParam().selectedBefore) select(regions.at(name));
  std::unique_ptr<HeldModifier> held;
  // Held through a pointer because the key is optional and must be let go before the end of the
  // test.
  if (GetParam().key != Qt::Key_unknown) held = std::make_unique<HeldModifier>(GetParam().key, GetParam().modifier);
  const auto [x0, y0, x1, y1] = GetParam().rectangle;
  // The rectangle arrives as four corners in turn around it, not as two opposite ones.
  connector_.onSelectionRectSubmitted(x0, y0, x1, y0, x1, y1, x0, y1);
  held.reset();
  std::vector<std::string> names = selectedNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, GetParam().selectedAfter);
}

// In the Ctrl case the rectangle reaches from -42 to 342. Left (-40 to 140) and Right (160 to 340)
// are inside and toggle, so Left goes and Right comes; Wide starts at -45 and stays as it was. Alt
// only narrows: with the edge at 200, Right is not wholly inside and drops out, and around
// everything nothing is added. "Regions" is the root region, whose outline only the largest
// rectangle encloses.
INSTANTIATE_TEST_SUITE_P(
    Connector, SpatialViewModelConnectorRectangleTest,
    testing::Values(
        RectangleCase{"plainReplacesTheSelection", Qt::Key_unknown, Qt::NoModifier, {"Right"}, {-45, -45, 150, 45},
                      {"Left"}},
        RectangleCase{"partlyCoveredIsLeftOut", Qt::Key_unknown, Qt::NoModifier, {}, {-45, -45, 200, 45}, {"Left"}},
        RectangleCase{"ctrlTogglesTheInsideOnes", Qt::Key_Control, Qt::ControlModifier, {"Left", "Wide"},
                      {-42, -42, 342, 42}, {"Right", "Wide"}},
        RectangleCase{"altKeepsTheSelectedInside", Qt::Key_Alt, Qt::AltModifier, {"Left", "Right"},
                      {-45, -45, 200, 45}, {"Left"}},
        RectangleCase{"altAroundEverythingKeepsTheSelection", Qt::Key_Alt, Qt::AltModifier, {"Right"},
                      {-1000, -1000, 1000, 1000}, {"Right"}},
        RectangleCase{"aroundEverythingTakesTheRootToo", Qt::Key_unknown, Qt::NoModifier, {},
                      {-1000, -1000, 1000, 1000}, {"Left", "Regions", "Right", "Wide"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpatialViewModelConnectorTest, DeletingTheLastImageLeavesANewEmptyCurrentOne) {
  auto& images = model_.getSpectraGroupModel().getMzImageModels();
  ASSERT_EQ(images.size(), 1u);
  // Gives the first image a range, by which it can later be told from a fresh one.
  images.at(0)->setMzRange({MzImageModel::Interval(99, 101)});
  const MzImageModel* first = images.at(0);
  // The new image is made current because the slot removes the current one.
  images.setCurrent(images.add());
  connector_.onMzImageModelRemovedByView();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images.at(0), first);
  EXPECT_EQ(images.getCurrent(), first);

  connector_.onMzImageModelRemovedByView();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images.getCurrent(), images.at(0));
  // The list is never left empty. The empty range shows that the image is a new one, where
  // comparing pointers could mislead if the memory were used again.
  EXPECT_TRUE(images.at(0)->getMzRange().empty());
}

TEST_F(SpatialViewModelConnectorTest, HidingBordersAndFillingsWarnsOnceAtATime) {
  QWidget window;
  // The window owns the center and deletes it.
  auto* center = new NotificationCenter(&window);
  NotificationManager::instance().registerCenter(center);
  const auto texts = [center] {
    // Qt deletes a widget passed to deleteLater only when the event loop gets to it, so the
    // pending deletions are carried out first and a dismissed notification is not counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList result;
    for (auto* widget : center->getNotifications()) result << widget->findChild<QLabel*>("textLabel")->text();
    return result;
  };
  connector_.onShowRegionInnerChanged(false);
  EXPECT_TRUE(texts().isEmpty());  // borders still shown
  connector_.onShowRegionBorderChanged(false);
  const QString warning = "You will not be able to see regions when filling and borders are disabled";
  EXPECT_THAT(texts(), ElementsAre(warning));
  connector_.onShowRegionInnerChanged(false);
  // Asking for the same state again leaves one warning on show and does not stack a second.
  EXPECT_THAT(texts(), ElementsAre(warning));
  EXPECT_FALSE(connector_.getItemManager()->isShowRegionBorder());
}

TEST_F(SpatialViewModelConnectorTest, APolygonAroundNoSpotSaysSo) {
  tavri::test::ScriptedPrompts prompts;
  // Queued before the call, which blocks in the message box until it is answered.
  prompts.answer(QMessageBox::Ok);
  // The triangle spans x and y from 10 to 90, while the nearest spots lie at (0, 0) and (100, 0),
  // so it holds none.
  connector_.onCreateNewRegionFromPolygon(
      {connectorPoint({10, 10, 0}), connectorPoint({90, 10, 0}), connectorPoint({90, 90, 0})});
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Empty Region");
  EXPECT_EQ(prompts.boxes()[0].text, "The marked region is empty. A valid region must contain at least 1 spectrum.");
  // The polygon is refused before a name is asked for: no save dialog was scripted, and storage
  // gains no region.
  EXPECT_EQ(model_.getStorage()->getRegions().size(), 0u);
}

void connectorPressSave(SaveStorageObjectDialog* dialog) {
  // Presses the real button, so the dialog's own check of the name runs; calling accept() from
  // here could pass it by.
  dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
}

TEST_F(SpatialViewModelConnectorTest, ADrawnPolygonBecomesARegionUnderTheChosenParent) {
  const auto left = addRegion("Left", {0, 1}, connectorRectangle(-40, -40, 140, 40));
  addRegion("Right", {2, 3}, connectorRectangle(160, -40, 340, 40));
  // Filled inside the dialog's handler and checked after it, because the tree belongs to the
  // dialog.
  QStringList offered;
  tavri::test::ScriptedPrompts prompts;
  prompts.answerDialog<SaveStorageObjectDialog>([&](SaveStorageObjectDialog& shown) {
    SaveStorageObjectDialog* dialog = &shown;
    EXPECT_EQ(dialog->windowTitle(), "Save Polygon as Region");
    EXPECT_EQ(dialog->findChild<QLabel*>("infoLabel")->text(), "Enter a name for the new Region");
    EXPECT_TRUE(dialog->findChild<QLabel*>("infoLabel")->isVisible());
    auto* name = dialog->findChild<QLineEdit*>("saveNameBox");
    EXPECT_EQ(name->placeholderText(), "Enter a name");
    auto* tree = dialog->findChild<QTreeView*>("regionsTree");
    // Expanded so that the rows below the root can be reached and made current.
    tree->expandAll();
    offered = tavri::test::regionTreeOfferedRows(*tree->model());
    // The current row decides the parent, which is why the region is later looked for among Left's
    // children.
    tree->setCurrentIndex(tavri::test::regionTreeRow(*tree->model(), "Left"));
    // A blank name is refused and the dialog stays open for a better one.
    name->setText("  ");
    // Answers the box about the blank name, which opens inside the next press of Save.
    prompts.answer(QMessageBox::Ok);
    connectorPressSave(dialog);
    EXPECT_TRUE(dialog->isVisible());
    name->setText("Drawn");
    dialog->setColor(QColor(0, 128, 255));
    dialog->findChild<QPlainTextEdit*>("commentsTextEdit")->setPlainText("drawn by hand");
    connectorPressSave(dialog);
  });
  // Vertices cut toward zero: x from 100 (spot 1 on the border) to 150.
  connector_.onCreateNewRegionFromPolygon({connectorPoint({100.9, -5.5, 0}), connectorPoint({150.7, -5.5, 0}),
                                           connectorPoint({150.7, 5.5, 0}), connectorPoint({100.9, 5.5, 0})});
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "Invalid name");
  // Only regions that share a spot with the polygon can take it; Right has none below it to offer.
  EXPECT_EQ(offered, QStringList({"Regions", "Left"}));
  const auto children = model_.getStorage()->getChildRegions(*left);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0]->getName().toString(), "Drawn");
  // Uncut, the polygon would begin at 100.9 and miss spot 1 at x = 100. Cut to 100 it has the spot
  // on its border, and the border counts as inside.
  EXPECT_EQ(children[0]->getSpots(), tavri::ms::SpotList({1}));
  // The parts 0, 128 and 255 are 00, 80 and ff in hexadecimal.
  EXPECT_EQ(children[0]->getColor(), "#0080ff");
  EXPECT_EQ(children[0]->getMetaValue("Comments"), "drawn by hand");
  const auto outline = children[0]->getPolygons();
  EXPECT_TRUE(outline.contains(100, 0));
  // Half a unit left of the cut border is outside, so the vertices became 100 and not something
  // lower.
  EXPECT_FALSE(outline.contains(99.5, 0));
  ASSERT_EQ(model_.getRegions().size(), 1u);
  // The new region is also shown, and by the stored object's id, not as a separate copy.
  EXPECT_EQ(model_.getRegions().at(0)->getRegion()->getId(), children[0]->getId());
}

// The hue distance of two colours in degrees, around the circle.
int connectorHueDistance(const QColor& a, const QColor& b) {
  // Hues 350 and 10 differ by 340 as numbers, but the shorter way round is 20. Qt gives greys a
  // hue of -1, so the result means something only for real colours.
  const int d = std::abs(a.hsvHue() - b.hsvHue());
  return std::min(d, 360 - d);
}

// More shown regions take up more of the hue circle, which leaves the new colour less room.
struct DrawnColourCase {
  const char* name;
  std::vector<const char*> shownRegions;  // colours of the regions shown besides the data set
};

class SpatialViewModelConnectorDrawnColour : public SpatialViewModelConnectorTest,
                                             public testing::WithParamInterface<DrawnColourCase> {};

// The user saves a drawn polygon without picking a colour: its mean spectrum is drawn in a
// colour that none of the shown regions' means nor the spot spectra have.
TEST_P(SpatialViewModelConnectorDrawnColour, ANewRegionsMeanTakesAColourNotShownYet) {
  const auto root = model_.getStorage()->getRootRegion();
  // Red fixes the hue of the data set's mean at 0, so that colour is known to be taken.
  root->setColor("#ff0000");
  // The root comes as a more general type, so it has to be cast before it can be shown like other
  // regions.
  show(std::dynamic_pointer_cast<tavri::ms::Region>(root));
  std::uint64_t spot = 0;
  for (const char* colour : GetParam().shownRegions) {
    // Each region gets a spot of its own, counted up from 0. The outline is the same for all of
    // them, as only their colours matter here.
    const auto region = addRegion(colour, {spot++}, connectorRectangle(-40, -40, 40, 40));
    region->setColor(colour);
    show(region);
  }
  std::vector<QColor> shown;
  for (int i = 0; i < int(model_.getRegions().size()); ++i)
    shown.push_back(model_.getRegions().at(i)->getMeanSpectrumModel().getColor());
  for (int i = 0; i < int(model_.getSpectra().size()); ++i) shown.push_back(model_.getSpectra().at(i)->getColor());
  // With fewer colours the comparison at the end would prove little.
  ASSERT_GE(shown.size(), 2u);  // the data set's mean and the spot spectrum at least

  tavri::test::ScriptedPrompts prompts;
  prompts.answerDialog<SaveStorageObjectDialog>([&](SaveStorageObjectDialog& dialog) {
    // The keys go to the window, not to the name field, so the window has to be active with the
    // field in focus. This also shows that a user can type at once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (const char key : std::string("Drawn")) QTest::keyClick(dialog.windowHandle(), key);
    auto* save = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save);
    QTest::mouseClick(save, Qt::LeftButton);
  });
  // Emitted from the view, so the connection to the connector is tested too. Cut toward zero, the
  // triangle is (280, -5), (320, -5), (320, 5). Its slanted edge runs through (300, 0), where spot
  // 3 lies, so the region is not empty.
  Q_EMIT stackView_.drawPolygonFinished({connectorPoint({280.9, -5.5, 0}), connectorPoint({320.7, -5.5, 0}),
                                         connectorPoint({320.7, 5.5, 0})});
  // The shown colours count the regions from before plus the one spot spectrum, and the new region
  // makes up that same number: with the data set alone, 2 and 2. A second spectrum would break
  // this sum.
  ASSERT_EQ(model_.getRegions().size(), shown.size());
  // New regions join at the end of the list, so the drawn one has the last index.
  RegionModel* drawn = model_.getRegions().at(int(shown.size()) - 1);
  ASSERT_EQ(drawn->getRegion()->getName().toString(), "Drawn");
  const QColor mean = drawn->getMeanSpectrumModel().getColor();
  // The colour of the mean is also the one stored with the region, so both stay the same when the
  // project is opened again.
  EXPECT_EQ(drawn->getRegion()->getColor(), mean.name().toStdString());
  for (const QColor& colour : shown) {
    // A difference in name alone would let through two nearly equal reds, so 30 degrees of hue are
    // asked for. The regions in the fullest case already take 0, 60, 120 and 300.
    EXPECT_GE(connectorHueDistance(mean, colour), 30) << mean.name().toStdString() << " beside " << colour.name().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, SpatialViewModelConnectorDrawnColour,
                         testing::Values(DrawnColourCase{"theDataSetAlone", {}},
                                         DrawnColourCase{"besideAGreenRegion", {"#00ff00"}},
                                         DrawnColourCase{"besideThreeRegions", {"#00ff00", "#ffff00", "#ff00ff"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpatialViewModelConnectorTest, ACancelledSaveDialogCreatesNoRegion) {
  const auto left = addRegion("Left", {0, 1}, connectorRectangle(-40, -40, 140, 40));
  tavri::test::ScriptedPrompts prompts;
  prompts.answerDialog<SaveStorageObjectDialog>([](SaveStorageObjectDialog& dialog) {
    // A valid name is entered, so it is the Cancel button and not a refused name that keeps the
    // region out.
    dialog.findChild<QLineEdit*>("saveNameBox")->setText("Drawn");
    dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
  });
  // The same polygon as in ADrawnPolygonBecomesARegionUnderTheChosenParent, where it is saved
  // under Left; here Left must stay without children.
  connector_.onCreateNewRegionFromPolygon({connectorPoint({100.9, -5.5, 0}), connectorPoint({150.7, -5.5, 0}),
                                           connectorPoint({150.7, 5.5, 0}), connectorPoint({100.9, 5.5, 0})});
  EXPECT_THAT(model_.getStorage()->getChildRegions(*left), IsEmpty());
  EXPECT_EQ(model_.getRegions().size(), 0u);
}

TEST_F(SpatialViewModelConnectorTest, HotspotActionsRescaleEveryImage) {
  auto& images = model_.getSpectraGroupModel().getMzImageModels();
  // A second image, since the actions have to reach the whole list and not just the current image.
  images.add();
  for (int i = 0; i < 2; ++i) {
    // The quantiles are set before the action is triggered, which takes each image's own values.
    images.at(i)->setQuantiles(0.3, 0.7);
    images.at(i)->setMzRange({MzImageModel::Interval(99, 101)});
  }
  // The four spots' intensities 1 to 4 at m/z 100.
  const auto bounds = [](const MzImageModel::Interval& interval) {
    return std::make_pair(interval.lower(), interval.upper());
  };
  // The expected interval comes from the model's own function, so the test checks that the action
  // applies it and not how quantiles are computed.
  const auto quantiles = bounds(MzImageModel::quantileInterval({1, 2, 3, 4}, 0.3, 0.7));
  // If the quantiles gave the full range from 1 to 4, the scale would look the same before and
  // after, and the checks below would prove nothing.
  ASSERT_NE(quantiles, std::make_pair(1.0, 4.0));
  connector_.onHotspotRemovalTriggered();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(bounds(images.at(i)->getIntensityScaleInterval()), quantiles);
  connector_.onHotspotRemovalClear();
  // Clearing brings back the full range of the intensities, from 1 to 4, on both images.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(bounds(images.at(i)->getIntensityScaleInterval()), std::make_pair(1.0, 4.0));
}

}  // namespace
