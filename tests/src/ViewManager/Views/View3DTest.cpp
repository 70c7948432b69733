/*
 * Shows a View3D with simple green boxes as items and checks its toolbar, the transparency
 * warning, the clipping and slicing plane, bookmarks and the camera. The boxes record the modes
 * and the plane that the view hands them and signal their own changes, so both directions between
 * view and items can be observed. Plane tests compare the view's plane with the items' planes, as
 * the two have to agree. The last test renders real ion image sections instead and counts their
 * pixels with and without a cut.
 */
#include "src/ViewManager/Views/View3D.h"

#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QTest>
#include <QToolBar>
#include <QVTKInteractor.h>
#include <QVTKOpenGLNativeWidget.h>

#include <gmock/gmock.h>

#include <vtkActor.h>
#include <vtkActor2D.h>
#include <vtkActor2DCollection.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCubeSource.h>
#include <vtkImageData.h>
#include <vtkImplicitPlaneRepresentation.h>
#include <vtkImplicitPlaneWidget2.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPropCollection.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <locale>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/RegistrationSection.h"
#include "tavri/ms/TransformMatrix.h"
#include "tests/src/ViewManager/Views/ShownViewTest.h"
#include "tests/src/ViewManager/Views/SpatialViewTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/Probe.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using testing::ElementsAre;

using View3DPoint = std::array<double, 3>;

// Each coordinate may differ by 1e-6, which absorbs rounding in the plane widget and in the camera
// arithmetic.
testing::Matcher<View3DPoint> view3DNear(double x, double y, double z) {
  return ElementsAre(testing::DoubleNear(x, 1e-6), testing::DoubleNear(y, 1e-6), testing::DoubleNear(z, 1e-6));
}

// A box in the 3-D group between the given corners, of the given kind.
class View3DTestItem : public AbstractViewItem {
public:
  // Bounds are given as x min, x max, y min, y max, z min, z max. The actor goes into the item's
  // 3-D props, which is where the view looks for something to draw.
  View3DTestItem(std::array<double, 6> bounds, int type, bool translucent, bool visible)
      : AbstractViewItem(nullptr, true), type_(type) {
    cube_->SetBounds(bounds.data());
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(cube_->GetOutputPort());
    actor_->SetMapper(mapper);
    actor_->GetProperty()->SetColor(0, 1, 0);
    threeDProps_.add(actor_);
    translucent_ = translucent;
    setVisible(visible);
  }
  int itemType() const override { return type_; }
  // Merely counts the calls, so that a test can tell a plane that was moved from an item that was
  // built anew.
  void rebuild3D() override { ++rebuilds; }
  void update() override {}
  // The cube is recomputed before the signal goes out, so a view that reads the bounds in its
  // handler sees the new place.
  void moveTo(std::array<double, 6> bounds) {
    cube_->SetBounds(bounds.data());
    cube_->Update();
    Q_EMIT imageChanged();
  }
  // Changes the visibility and signals it, so the view can react without a new call of setItems().
  void show(bool visible) {
    setVisible(visible);
    Q_EMIT imageChanged();
  }

  int rebuilds = 0;

private:
  int type_;
  vtkNew<vtkCubeSource> cube_;
  vtkSmartPointer<vtkActor> actor_ = vtkSmartPointer<vtkActor>::New();
};

// The base fixture brings the view, the item list, the collected region selections and send() for
// interactor events.
class View3DTest : public tavri::test::ShownViewTest<tavri::test::Probe<View3D>> {
protected:
  // The reference stays valid when further items are added, since the list holds pointers and its
  // growth does not move the items.
  View3DTestItem& addItem(std::array<double, 6> bounds, int type = AbstractViewItem::MZ_IMAGE,
                          bool translucent = false, bool visible = true) {
    return emplaceItem<View3DTestItem>(bounds, type, translucent, visible);
  }
  // The cast is not checked, so this may be used just for items that addItem() made.
  View3DTestItem& item(std::size_t i) { return static_cast<View3DTestItem&>(*items_.at(i)); }

  // Reads a plane that belongs to an item; planeOrigin() and planeNormal() read the one that the
  // view holds.
  static std::array<double, 3> origin(vtkPlane* plane) {
    std::array<double, 3> o{};
    plane->GetOrigin(o.data());
    return o;
  }
  static std::array<double, 3> normal(vtkPlane* plane) {
    std::array<double, 3> n{};
    plane->GetNormal(n.data());
    return n;
  }
  std::array<double, 3> planeOrigin() const { return {view_.plane()->GetOrigin()[0], view_.plane()->GetOrigin()[1], view_.plane()->GetOrigin()[2]}; }
  std::array<double, 3> planeNormal() const { return {view_.plane()->GetNormal()[0], view_.plane()->GetNormal()[1], view_.plane()->GetNormal()[2]}; }

  // What a screenshot at the view's size shows at the top left (rows count from the bottom):
  // red text pixels right of 32, the icon's purple left of it.
  std::pair<bool, bool> warningPixels(const std::string& file) {
    // The search covers the top 26 rows and the first 200 columns. In a picture 400 rows high
    // these are rows 374 to 399.
    const int* size = view_.screenWindow()->GetSize();
    const auto image = view_.renderToImage(size[0], size[1]);
    tavri::test::keepPicture(image, file);
    bool text = false, icon = false;
    for (int y = size[1] - 26; y < size[1]; ++y) {
      for (int x = 0; x < 200; ++x) {
        const auto* rgb = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
        // Strong red with little green and blue, right of the icon's 32 columns. The tests that
        // use this set a black background, which cannot pass either colour check.
        text = text || (x >= 32 && rgb[0] > 150 && rgb[1] < 80 && rgb[2] < 80);
        // The warning pictogram's yellow triangle.
        icon = icon || (x < 32 && rgb[0] > 200 && rgb[1] > 170 && rgb[2] < 120);
      }
    }
    return {text, icon};
  }

};

TEST_F(View3DTest, ToolbarGroupsTheActionsAndEndsWithTheTwoBoxes) {
  // Entries are compared in their order, with "|" for a separator. The two boxes are widgets
  // without a text of their own, so the names to list for them are passed in.
  const QStringList shown = tavri::test::toolbarEntries(
      view_.toolbar(), {{view_.denoisingBox(), "denoising"}, {view_.displayModeBox(), "display mode"}});
  EXPECT_EQ(shown, QStringList({"Reset zoom", "Reset rotation", "Save screenshot", "Copy to clipboard", "|",
                                "Perform hotspot removal for all m/z images",
                                "Reset all m/z image intervals (reset hotspot removal)", "Toggle colorbar", "|",
                                "Toggle region border", "Toggle clipping mode", "Toggle slicing mode", "|",
                                "Toggle visibility of the clip widget lines", "Toggle cyan-red 3D feature",
                                "Improve transparency rendering", "Record an animation", "Toggle auto rotation", "|",
                                "denoising", "display mode"}));
  EXPECT_EQ(view_.displayModeBox()->toolTip(), "Set display mode");
  EXPECT_EQ(view_.displayModeBox()->count(), 2);
  EXPECT_EQ(view_.displayModeBox()->itemText(0), "Slices");
  EXPECT_EQ(view_.displayModeBox()->itemText(1), "Volumes");
  EXPECT_EQ(view_.getDisplayMode(), "Slices");
  EXPECT_TRUE(view_.borderAction()->isChecked());
  EXPECT_TRUE(view_.planeLinesAction()->isChecked());
  // The lines action starts checked but disabled, as there is no plane to outline until clipping
  // or slicing is on.
  EXPECT_FALSE(view_.planeLinesAction()->isEnabled());
  EXPECT_FALSE(view_.clipAction()->isChecked());
  EXPECT_FALSE(view_.sliceAction()->isChecked());
  EXPECT_FALSE(view_.stereoAction()->isChecked());
  EXPECT_EQ(view_.screenWindow()->GetStereoType(), VTK_STEREO_ANAGLYPH);
  EXPECT_FALSE(view_.screenWindow()->GetStereoRender());
  EXPECT_EQ(view_.renderer()->GetMaximumNumberOfPeels(), 100);
}

// The warning and the transparency action are expected separately: one translucent image alone
// enables the action but gives no reason to warn.
struct View3DWarningCase {
  const char* name;
  struct Item {
    int type;
    bool translucent;
    bool visible;
  };
  std::vector<Item> items;
  bool warning;
  bool transparencyEnabled;
};

class View3DWarning : public View3DTest, public testing::WithParamInterface<View3DWarningCase> {};

TEST_P(View3DWarning, SeveralVisibleImagesWithATranslucentOneWarn) {
  const auto& c = GetParam();
  view_.setBackgroundColors(QColor(0, 0, 0), QColor(0, 0, 0));
  double x = 0;
  for (const auto& i : c.items) {
    // Boxes are 10 wide and start 20 apart, at 0, 20 and 40, so they do not overlap and hide each
    // other.
    addItem({x, x + 10, 0, 10, 0, 1}, i.type, i.translucent, i.visible);
    x += 20;
  }
  view_.setItems(items_);
  // The text, the icon and the action are checked as state first, then text and icon once more as
  // pixels, since a prop can be switched on and still not be drawn.
  EXPECT_EQ(view_.warningShown(), c.warning);
  EXPECT_EQ(view_.warningIconShown(), c.warning);
  EXPECT_EQ(view_.transparencyAction()->isEnabled(), c.transparencyEnabled);
  const auto [text, icon] = warningPixels(std::string("View3D-warning-") + c.name + ".png");
  EXPECT_EQ(text, c.warning);
  EXPECT_EQ(icon, c.warning);
}

using View3DItemKind = View3DWarningCase::Item;
constexpr int view3DMz = AbstractViewItem::MZ_IMAGE;
constexpr int view3DLabels = AbstractViewItem::LABELS;
constexpr int view3DRegion = AbstractViewItem::REGION;
constexpr int view3DOptical = AbstractViewItem::REGISTERED_IMAGE;

// The warning needs at least two visible items of the m/z or label kind, one of them translucent.
// Regions and registered images do not count towards the two, and hidden items count for nothing.
// The action needs just one visible translucent image.
INSTANTIATE_TEST_SUITE_P(
    Items, View3DWarning,
    testing::Values(
        View3DWarningCase{"twoImagesOneTranslucent", {{view3DMz, true, true}, {view3DLabels, false, true}}, true, true},
        View3DWarningCase{"twoOpaqueImages", {{view3DMz, false, true}, {view3DMz, false, true}}, false, false},
        View3DWarningCase{"oneTranslucentImageAlone", {{view3DMz, true, true}}, false, true},
        View3DWarningCase{"theOtherOneHidden", {{view3DMz, true, true}, {view3DMz, false, false}}, false, true},
        View3DWarningCase{"aHiddenTranslucentOne", {{view3DMz, true, false}, {view3DMz, false, true}}, false, false},
        View3DWarningCase{"regionsAndOpticalImagesDoNotCount",
                          {{view3DMz, true, true}, {view3DRegion, true, true}, {view3DOptical, true, true}},
                          false,
                          true},
        View3DWarningCase{"noItems", {}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(View3DTest, HidingOneOfTwoImagesRemovesTheWarning) {
  addItem({0, 10, 0, 10, 0, 1}, view3DMz, true);
  addItem({20, 30, 0, 10, 0, 1});
  view_.setItems(items_);
  ASSERT_TRUE(view_.warningShown());
  // Item 1 is the opaque one. Without it the translucent image stands alone and there is nothing
  // to warn about; showing it again brings the warning back.
  item(1).show(false);
  EXPECT_FALSE(view_.warningShown());
  item(1).show(true);
  EXPECT_TRUE(view_.warningShown());
}

// Follows the plane through its modes: 0 is none, 1 clipping and 2 slicing. The plane is centred
// when a mode is switched on from none and kept when one mode replaces the other.
TEST_F(View3DTest, ClippingCentresThePlaneAndSlicingThenKeepsIt) {
  addItem({0, 100, 0, 40, 0, 10});
  addItem({-20, 20, 10, 60, 5, 30});
  view_.setItems(items_);

  view_.clipAction()->setChecked(true);
  EXPECT_EQ(view_.getPlaneMode(), 1);
  // The centre of the union (-20 … 100, 0 … 60, 0 … 30).
  EXPECT_THAT(planeOrigin(), view3DNear(40, 30, 15));
  EXPECT_THAT(planeNormal(), view3DNear(0, 1, 0));
  EXPECT_TRUE(view_.planeShown());
  EXPECT_TRUE(view_.planeLinesAction()->isEnabled());
  EXPECT_TRUE(view_.planeLinesAction()->isChecked());
  // The items must have received the mode and a plane equal to the view's, as their own clipping
  // does the cut.
  for (const auto& i : items_) {
    EXPECT_EQ(i->getClipMode(), 1);
    EXPECT_THAT(origin(i->getClippingPlane()), view3DNear(40, 30, 15));
    EXPECT_THAT(normal(i->getClippingPlane()), view3DNear(0, 1, 0));
  }

  // The user drags the plane: the items follow without a rebuild.
  view_.plane()->SetOrigin(50, 20, 10);
  view_.plane()->SetNormal(1, 0, 0);
  const int rebuilds = item(0).rebuilds;
  // Setting the plane does not tell the items. This call stands for the widget's event during a
  // drag, which passes the new plane on.
  view_.onInteractionEvent(nullptr);
  EXPECT_THAT(origin(item(1).getClippingPlane()), view3DNear(50, 20, 10));
  EXPECT_EQ(item(0).rebuilds, rebuilds);

  // Checking one action unchecks the other, so the two modes exclude each other. The dragged
  // origin (50, 20, 10) has to survive this change.
  view_.sliceAction()->setChecked(true);
  EXPECT_FALSE(view_.clipAction()->isChecked());
  EXPECT_EQ(view_.getPlaneMode(), 2);
  EXPECT_THAT(planeOrigin(), view3DNear(50, 20, 10));
  EXPECT_THAT(planeNormal(), view3DNear(1, 0, 0));
  EXPECT_TRUE(view_.planeShown());
  for (const auto& i : items_) {
    EXPECT_EQ(i->getClipMode(), 2);
    EXPECT_THAT(normal(i->getClippingPlane()), view3DNear(1, 0, 0));
  }

  // Hiding the lines keeps the cut.
  view_.planeLinesAction()->setChecked(false);
  EXPECT_FALSE(view_.planeShown());
  EXPECT_EQ(item(0).getClipMode(), 2);

  // Unchecking the active mode leads back to none: the items are no longer cut and the lines
  // action is disabled again.
  view_.sliceAction()->setChecked(false);
  EXPECT_EQ(view_.getPlaneMode(), 0);
  EXPECT_FALSE(view_.planeLinesAction()->isEnabled());
  for (const auto& i : items_) EXPECT_EQ(i->getClipMode(), 0);

  // On again from none: centred anew, the lines shown.
  view_.clipAction()->setChecked(true);
  EXPECT_THAT(planeOrigin(), view3DNear(40, 30, 15));
  EXPECT_THAT(planeNormal(), view3DNear(0, 1, 0));
  EXPECT_TRUE(view_.planeShown());

  // Has the same effect as unchecking the active mode by hand: action, mode and plane widget all
  // go off.
  view_.resetSlicingAndClipping();
  EXPECT_FALSE(view_.clipAction()->isChecked());
  EXPECT_EQ(view_.getPlaneMode(), 0);
  EXPECT_FALSE(view_.planeShown());
}

// Modes are set while one item exists. The second arrives with a later setItems() and must get the
// display mode, the cut and the plane at once. Both boxes fill the same space, so the centre
// remains (5, 5, 5).
TEST_F(View3DTest, NewItemsGetTheModesAndThePlane) {
  addItem({0, 10, 0, 10, 0, 10});
  view_.setItems(items_);
  view_.displayModeBox()->setCurrentText("Volumes");
  view_.sliceAction()->setChecked(true);
  EXPECT_EQ(item(0).getDisplayMode(), 1);
  addItem({0, 10, 0, 10, 0, 10});
  view_.setItems(items_);
  EXPECT_EQ(item(1).getDisplayMode(), 1);
  EXPECT_EQ(item(1).getClipMode(), 2);
  EXPECT_THAT(origin(item(1).getClippingPlane()), view3DNear(5, 5, 5));
  const int rebuilds = item(0).rebuilds;
  // Asks for the items to be built anew, which the first item counts as one more call.
  view_.rebuildItems();
  EXPECT_EQ(item(0).rebuilds, rebuilds + 1);
}

TEST_F(View3DTest, OtherDisplayModeNamesChangeNothing) {
  addItem({0, 10, 0, 10, 0, 10});
  view_.setItems(items_);
  view_.onDisplayModeChanged("Volumes");
  EXPECT_EQ(item(0).getDisplayMode(), 1);
  // A name that is neither "Slices" nor "Volumes" leaves the mode at the last valid one and does
  // not fall back to slices.
  view_.onDisplayModeChanged("Points");
  EXPECT_EQ(item(0).getDisplayMode(), 1);
}

// Decimal comma and thousands dots, as a German user's locale has them, while it exists.
class View3DGermanLocale {
public:
  // The new locale takes ownership of the facet, so there is no delete for it.
  // std::locale::global() returns the locale it replaces, which is kept for the destructor.
  View3DGermanLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new CommaDecimal))) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  // Puts both global locales back, also when the scope is left early, so that later tests format
  // their numbers as before.
  ~View3DGermanLocale() {
    std::locale::global(previous_);
    QLocale::setDefault(previousQt_);
  }

private:
  struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: 1234567 is written as 1.234.567 under this locale.
    std::string do_grouping() const override { return "\3"; }
  };
  std::locale previous_;
  // A default-constructed QLocale copies the current default. Members are initialised before the
  // constructor's body runs, so this holds the locale from before setDefault().
  QLocale previousQt_;
};

TEST_F(View3DTest, BookmarkKeepsModesAndPlaneWithSixNumbersEachEndedBySemicolons) {
  // Wide enough for the plane's origin: the plane widget keeps it inside the scene.
  const std::array<double, 6> wide{0, 2e6, 0, 10, -10, 10};
  addItem(wide);
  view_.setItems(items_);
  view_.displayModeBox()->setCurrentText("Volumes");
  view_.stereoAction()->setChecked(true);
  view_.clipAction()->setChecked(true);
  view_.planeLinesAction()->setChecked(false);
  // The seven digits of 1234567 show the limit of six significant ones in the saved text, and 0.5
  // would show a decimal comma if the user's locale got into it.
  view_.plane()->SetOrigin(1234567, 0.5, -3);
  view_.plane()->SetNormal(0, 0.6, 0.8);
  tavri::test::TempDir folder;
  auto storage = tavri::test::buildProjectAt(folder.file("p.tvl"), {100}, {{1}}, {{0, 0, 0}}, {tavri::ms::TransformMatrix()});
  auto bookmark = storage->addBookmark(tavri::ms::ObjectName("View"), {}, {});
  tavri::ms::MetaInformation info;
  {
    // The German locale is active just while the view saves. The checks and the restore run under
    // the usual one.
    const View3DGermanLocale german;
    view_.saveViewState(*bookmark, info);
  }
  EXPECT_EQ(info.getPath(), "");
  EXPECT_EQ(info.getValue("View3D/DisplayMode"), "Volumes");
  EXPECT_EQ(info.getValue("View3D/StereoscopicModeEnabled"), "true");
  EXPECT_EQ(info.getValue("View3D/SlicingAndClipping/ClippingEnabled"), "true");
  EXPECT_EQ(info.getValue("View3D/SlicingAndClipping/SlicingEnabled"), "false");
  EXPECT_EQ(info.getValue("View3D/SlicingAndClipping/ShowOutlines"), "false");
  // Origin first, then normal, with a semicolon after the last number too. The text has neither a
  // decimal comma nor grouping dots.
  EXPECT_EQ(info.getValue("View3D/SlicingAndClipping/PlaneSettings"), "1.23457e+06;0.5;-3;0;0.6;0.8;");
  EXPECT_FALSE(info.getValue("View3D/CameraSettings").empty());
  EXPECT_EQ(info.getValue("View3D/Colorbar/Enabled"), "");  // no colour bar given

  tavri::test::Probe<View3D> restored;
  View3D::Items others;
  others.push_back(std::make_unique<View3DTestItem>(wide, view3DMz, false, true));
  restored.setItems(others);
  // The items are set before the restore, so the plane has a scene wide enough to hold the saved
  // origin.
  restored.restoreViewState(info);
  EXPECT_EQ(restored.displayModeBox()->currentText(), "Volumes");
  EXPECT_EQ(others[0]->getDisplayMode(), 1);
  EXPECT_TRUE(restored.stereoAction()->isChecked());
  EXPECT_TRUE(restored.screenWindow()->GetStereoRender());
  EXPECT_TRUE(restored.clipAction()->isChecked());
  EXPECT_FALSE(restored.planeLinesAction()->isChecked());
  EXPECT_FALSE(restored.planeShown());
  EXPECT_EQ(others[0]->getClipMode(), 1);
  // The origin comes back as 1234570 and not 1234567, because the text kept six digits.
  EXPECT_THAT(origin(others[0]->getClippingPlane()), view3DNear(1234570, 0.5, -3));
  EXPECT_THAT(normal(others[0]->getClippingPlane()), view3DNear(0, 0.6, 0.8));
  // An item that comes later is drawn as the restored mode says.
  others.push_back(std::make_unique<View3DTestItem>(std::array<double, 6>{0, 1, 0, 1, 0, 1}, view3DMz, false, true));
  restored.setItems(others);
  EXPECT_EQ(others[1]->getDisplayMode(), 1);
  EXPECT_EQ(others[1]->getClipMode(), 1);

  // A record without the group: the switches go off, the mode stays.
  restored.restoreViewState(tavri::ms::MetaInformation());
  // The switches have no value to read and go off, and the plane mode goes with them. The display
  // mode has no such default and keeps its last value.
  EXPECT_FALSE(restored.stereoAction()->isChecked());
  EXPECT_FALSE(restored.clipAction()->isChecked());
  EXPECT_EQ(restored.getPlaneMode(), 0);
  EXPECT_EQ(restored.getDisplayMode(), "Volumes");
}

// The text as it stands in a bookmark, with the plane that has to result from it.
struct View3DPlaneTextCase {
  const char* name;
  const char* text;
  std::array<double, 3> origin;
  std::array<double, 3> normal;
};

class View3DPlaneText : public View3DTest, public testing::WithParamInterface<View3DPlaneTextCase> {};

TEST_P(View3DPlaneText, RestoresThePlaneFromItsText) {
  const auto& c = GetParam();
  addItem({0, 10, 0, 10, 0, 10});
  view_.setItems(items_);
  tavri::ms::MetaInformation info;
  // The values are written straight into the record, so texts that the view itself would not save
  // can be tried.
  info.setValue("View3D/SlicingAndClipping/SlicingEnabled", "true");
  info.setValue("View3D/SlicingAndClipping/ShowOutlines", "true");
  info.setValue("View3D/SlicingAndClipping/PlaneSettings", c.text);
  view_.restoreViewState(info);
  EXPECT_TRUE(view_.sliceAction()->isChecked());
  EXPECT_TRUE(view_.planeShown());
  EXPECT_THAT(planeOrigin(), view3DNear(c.origin[0], c.origin[1], c.origin[2]));
  EXPECT_THAT(planeNormal(), view3DNear(c.normal[0], c.normal[1], c.normal[2]));
  // The restored plane has to reach the item as well, not just the widget.
  EXPECT_THAT(origin(item(0).getClippingPlane()), view3DNear(c.origin[0], c.origin[1], c.origin[2]));
}

// In "1;x;3;0;0;1;" the second part reads as 0 and the others keep their places. "1;2;3;" is
// dropped as a whole: its three numbers do not replace the origin.
INSTANTIATE_TEST_SUITE_P(
    Texts, View3DPlaneText,
    testing::Values(View3DPlaneTextCase{"sixNumbers", "1;2;3;1;0;0;", {1, 2, 3}, {1, 0, 0}},
                    View3DPlaneTextCase{"aPartThatIsNoNumberReadsAsZero", "1;x;3;0;0;1;", {1, 0, 3}, {0, 0, 1}},
                    // Fewer than six: the plane stays where slicing put it, at the centre.
                    View3DPlaneTextCase{"tooFewNumbers", "1;2;3;", {5, 5, 5}, {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(View3DTest, ALeftClickClearsTheRegionSelectionOnce) {
  const auto [x, y] = tavri::test::displayCentre(view_.renderer());
  send(vtkCommand::LeftButtonPressEvent, x, y);
  send(vtkCommand::LeftButtonReleaseEvent, x, y);
  // Press and release together give one null region, so the selection is cleared once for each
  // click.
  EXPECT_THAT(selected_, ElementsAre(nullptr));
}

TEST_F(View3DTest, TheWheelDolliesTowardsTheFocalPointAndBack) {
  addItem({0, 10, 0, 10, 0, 10});
  view_.setItems(items_);
  double focal[3];
  view_.camera()->GetFocalPoint(focal);
  const double distance = view_.camera()->GetDistance();
  const auto [x, y] = tavri::test::displayCentre(view_.renderer());
  // The pointer is 50 pixels off the centre on purpose. At the centre a zoom towards the cursor
  // would leave the focal point in place too, and the two could not be told apart.
  send(vtkCommand::MouseWheelForwardEvent, x + 50, y + 50);
  EXPECT_LT(view_.camera()->GetDistance(), distance);
  send(vtkCommand::MouseWheelBackwardEvent, x + 50, y + 50);
  // One step back has to undo one step forward. The tolerance is relative, as the distance depends
  // on the size of the scene.
  EXPECT_NEAR(view_.camera()->GetDistance(), distance, 1e-9 * distance);
  // A dolly, not the base's zoom towards the cursor: the focal point stays.
  double after[3];
  view_.camera()->GetFocalPoint(after);
  EXPECT_THAT(after, ElementsAre(focal[0], focal[1], focal[2]));
}

TEST_F(View3DTest, ARightDragTurnsTheCameraByThePointersMotion) {
  addItem({0, 10, 0, 10, 0, 10});
  view_.setItems(items_);
  view_.onResetView();
  const auto [x, y] = tavri::test::displayCentre(view_.renderer());
  send(vtkCommand::RightButtonPressEvent, x, y);
  // The pointer moves sideways alone, so there is azimuth and no elevation. The move has to come
  // between press and release to count as a drag.
  send(vtkCommand::MouseMoveEvent, x + 20, y);
  send(vtkCommand::RightButtonReleaseEvent, x + 20, y);
  double position[3], focal[3];
  view_.camera()->GetPosition(position);
  view_.camera()->GetFocalPoint(focal);
  // The trackball turns 20 pixels into 20 × MotionFactor × 20 / width degrees of azimuth.
  const int width = view_.screenWindow()->GetSize()[0];
  // At a width of 400 pixels this gives 20 × -20 / 400 × 10 = -10 degrees.
  const double expected = 20.0 * -20.0 / width * 10;
  // The angle is measured from the reset position, where the camera stands below the focal point
  // in z: the x offset is 0 there and so is the angle. The check compares sizes, so it does not
  // fix the direction of the turn.
  const double angle = std::atan2(position[0] - focal[0], focal[2] - position[2]) * 180 / 3.14159265358979;
  EXPECT_NEAR(std::abs(angle), std::abs(expected), 1e-6);
}

TEST_F(View3DTest, TheViewResetLooksAtTheCentreFaceOnFromLowerZ) {
  addItem({0, 100, 0, 40, 0, 10});
  addItem({500, 600, 500, 600, 0, 1}, view3DMz, false, false);  // hidden: not part of the scene
  view_.setItems(items_);
  // The camera is turned first, so that the reset has something to undo.
  view_.camera()->Azimuth(30);
  view_.onResetView();
  double focal[3], position[3], up[3];
  view_.camera()->GetFocalPoint(focal);
  view_.camera()->GetPosition(position);
  view_.camera()->GetViewUp(up);
  // The centre of the visible box, (50, 20, 5). Had the hidden box counted, the focal point would
  // lie far off at larger x and y.
  EXPECT_THAT(focal, ElementsAre(50, 20, 5));
  EXPECT_NEAR(position[0], 50, 1e-9);
  EXPECT_NEAR(position[1], 20, 1e-9);
  // The camera stands at lower z than the focal point and straight in front of it, with y upwards.
  EXPECT_LT(position[2], 5);
  EXPECT_THAT(up, ElementsAre(0, 1, 0));
}

TEST_F(View3DTest, WithoutItemsTheResetLooksAtTheOrigin) {
  view_.setItems(items_);
  view_.onResetView();
  double focal[3];
  view_.camera()->GetFocalPoint(focal);
  // Without visible props there are no bounds to centre on, so the focal point and the plane's
  // origin both have to be zero.
  EXPECT_THAT(focal, ElementsAre(0, 0, 0));
  view_.clipAction()->setChecked(true);
  EXPECT_THAT(planeOrigin(), view3DNear(0, 0, 0));
  EXPECT_FALSE(view_.warningShown());
}

TEST_F(View3DTest, PropsLeavingTheWindowResetTheCameraUnlessAPlaneIsOn) {
  auto& box = addItem({0, 10, 0, 10, 0, 10});
  view_.setItems(items_);
  view_.onResetView();
  // The move sends the box far out of the picture and signals it. The view then looks at the new
  // centre, x = 5005.
  box.moveTo({5000, 5010, 0, 10, 0, 10});
  double focal[3];
  view_.camera()->GetFocalPoint(focal);
  EXPECT_NEAR(focal[0], 5005, 1e-6);

  view_.clipAction()->setChecked(true);
  // Now the box leaves the window again, but with clipping on the camera has to stay where it is,
  // so that it does not jump while the user works on a cut.
  box.moveTo({0, 10, 0, 10, 0, 10});
  view_.camera()->GetFocalPoint(focal);
  EXPECT_NEAR(focal[0], 5005, 1e-6);
}

TEST_F(View3DTest, ABulkChangeCollectsThePropsOnceAtItsEnd) {
  // Looks the item up at the time of the call, so the same check also serves for an item that is
  // added later.
  const auto shown = [this](std::size_t i) {
    return view_.renderer()->GetViewProps()->IsItemPresent(items_.at(i)->getProps(AbstractViewItem::THREE_D).props.at(0)) != 0;
  };
  addItem({0, 10, 0, 10, 0, 10});
  view_.setItems(items_);
  ASSERT_TRUE(shown(0));
  view_.beginBulkChange();
  addItem({20, 30, 0, 10, 0, 10});
  // Between begin and end the renderer keeps its old props, so the new item is not drawn yet
  // although the view already has it.
  view_.setItems(items_);
  EXPECT_FALSE(shown(1));
  view_.endBulkChange();
  EXPECT_TRUE(shown(0));
  EXPECT_TRUE(shown(1));
}

TEST_F(View3DTest, TheRegionBorderSwitchIsSentButNotEchoed) {
  std::vector<bool> sent;
  QObject::connect(&view_, &View3D::showRegionBorderChanged, [&](bool b) { sent.push_back(b); });
  view_.borderAction()->setChecked(false);
  // This call stands for a change that comes from outside. The action follows it but sends
  // nothing, as an echo could go back and forth between views; the list keeps just the user's own
  // change.
  view_.onRegionBorderChanged(true);
  EXPECT_TRUE(view_.borderAction()->isChecked());
  EXPECT_THAT(sent, ElementsAre(false));
}

TEST_F(View3DTest, TheTransparencyActionRendersOneFrameWithDepthPeeling) {
  // There is no translucent item here, so the action has to be enabled by hand: trigger() does
  // nothing on a disabled action.
  view_.transparencyAction()->setEnabled(true);
  view_.transparencyAction()->trigger();
  EXPECT_TRUE(view_.renderer()->GetUseDepthPeeling());
  // Depth peeling is switched on for the next frame and has to be off again once that frame is
  // drawn.
  view_.screenWindow()->Render();
  EXPECT_FALSE(view_.renderer()->GetUseDepthPeeling());
}

TEST_F(View3DTest, RendersAClippedIonImageSection) {
  tavri::test::TempDir folder;
  TavriLabModel model("Model", nullptr);
  // Two sections of 4 × 4 spots of 10 µm, the second lifted by 30 µm.
  std::vector<tavri::test::SpotPlace> places;
  std::vector<std::vector<float>> spectra;
  std::vector<std::uint64_t> lower, upper;
  // Spot k belongs to section k / 16, column k % 4 and row (k % 16) / 4. Spot 22 is in section 1,
  // column 2 and row 1 with intensity 7, the same as spot 6 below it.
  for (std::uint64_t k = 0; k < 32; ++k) {
    places.push_back({k / 16, k % 4, (k % 16) / 4});
    spectra.push_back({float(k % 16 + 1)});
    (k < 16 ? lower : upper).push_back(k);
  }
  tavri::ms::TransformMatrix raster;
  raster(0, 0) = 10;
  raster(1, 1) = 10;
  model.setStorage(tavri::test::buildProjectAt(folder.file("p.tvl"), {100}, spectra, places, {raster, raster}));
  tavri::ms::TransformMatrix lift;
  // Row 2, column 3 of the matrix is the shift along z.
  lift(2, 3) = 30;
  model.getStorage()->addRegistration({{lower, tavri::ms::TransformMatrix()}, {upper, lift}},
                                      tavri::ms::ObjectName("3D"));
  // The registration was added straight to the storage, so the model has to be told before the
  // image item is made from it.
  model.updateRegistrations();
  model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
  MzImageModel& ion = *model.getSpectraGroupModel().getMzImageModels().at(0);
  items_.push_back(std::make_unique<MzViewItem>(&ion, &model, true));
  ion.setMzRange({MzImageModel::Interval(99, 101)});
  items_.back()->setVisible(true);
  // Without props the pictures would stay black, and the test stops here with a clearer failure.
  ASSERT_FALSE(items_.back()->getProps(AbstractViewItem::THREE_D).props.empty());
  view_.setBackgroundColors(QColor(0, 0, 0), QColor(0, 0, 0));
  view_.setItems(items_);
  // Looking at the sections from an angle shows them apart. Elevation() moves the camera without
  // turning its view-up, so that is made perpendicular again, and ResetCamera() then fits the
  // scene to the new direction.
  view_.camera()->Elevation(-30);
  view_.camera()->Azimuth(20);
  view_.camera()->OrthogonalizeViewUp();
  view_.renderer()->ResetCamera();

  // Counts the pixels whose three channels add up to more than 60. It uses the same size and
  // camera for both pictures, so the counts can be compared.
  const auto coloured = [this](const char* file) {
    const int* size = view_.screenWindow()->GetSize();
    const auto image = view_.renderToImage(size[0], size[1]);
    tavri::test::keepPicture(image, file);
    int count = 0;
    for (int y = 0; y < size[1]; ++y) {
      for (int x = 0; x < size[0]; ++x) {
        const auto* rgb = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
        // Voxels in map colours over the black background.
        count += (rgb[0] + rgb[1] + rgb[2] > 60) ? 1 : 0;
      }
    }
    return count;
  };
  const int whole = coloured("View3D-sections.png");
  EXPECT_GT(whole, 2000);
  view_.clipAction()->setChecked(true);
  // The outline of the plane would be counted as coloured pixels and spoil the comparison.
  view_.planeLinesAction()->setChecked(false);  // the cut alone
  const int clipped = coloured("View3D-sections-clipped.png");
  // The plane through the middle with normal y keeps about half of each section.
  EXPECT_GT(clipped, whole / 4);
  // With 4000 coloured pixels before the cut, between 1000 and 3000 have to remain. The wide range
  // allows for the slanted view, in which the two halves do not cover equal areas.
  EXPECT_LT(clipped, whole * 3 / 4);
}

}  // namespace
