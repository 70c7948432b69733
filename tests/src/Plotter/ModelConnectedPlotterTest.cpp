/*
 * Drives a real plotter view, connected to a real model and to a small project built in a
 * temporary folder, and checks what the view draws, selects, stores and restores. The fixture
 * builds the project, shows the view and connects the model before the project is handed to the
 * model, so the view sees the project arrive. Tests then add spots and regions through the model,
 * flip the view's actions by name, and read the outcome back from plot items, the selection, the
 * storage or the pixels of a rendered picture. Modal dialogs are answered in advance, because they
 * would otherwise hold up the test.
 */
#include "src/Plotter/ModelConnectedPlotter.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>
#include <QXmlStreamReader>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <locale>
#include <string>
#include <utility>
#include <vector>

#include "Common/CentroidAndWidthWidget.h"
#include "Plotter/GelViewSpectrum.h"
#include "Plotter/MeanSpectrum.h"
#include "Plotter/Plotter.h"
#include "Plotter/Spectrum.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/ColorMapModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "Common/notificationcenter/NotificationWidget.h"
#include "Common/notificationcenter/NotificationCenter.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/SamplePositions.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using Vector = SpectrumModel::Vector;
using SpotGel =
    GelViewSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::SpectrumResolutionTreeNodeData>>;
using MeanGel =
    GelViewSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::MeanSpectrumResolutionTreeNodeData>>;

// The vector gets its full length first because std::copy writes into elements that must already
// exist. The result is as long as the list, so an axis and its intensities match only if the two
// lists do.
Vector plotterTestVector(const std::vector<double>& values) {
  Vector vector(values.size());
  std::copy(values.begin(), values.end(), vector.begin());
  return vector;
}

// Six positions, 1 Da apart. The intensity lists used with this axis hold six values too, so that
// value i belongs to m/z 100 + i.
const std::vector<double> plotterTestAxis{100, 101, 102, 103, 104, 105};

class ModelConnectedPlotterTest : public testing::Test {
protected:
  // Prepares project, view and model in the order most tests need. The view is connected before
  // the storage is set, so it follows the model through the opening. Tests that depend on a
  // particular interval width set it again afterwards.
  void open(const std::string& spectraType = "") {
    storage_ = tavri::test::buildProject(folder_.file("p.tvl"), plotterTestAxis,
                                         {{0, 0, 3, 0, 0, 0}, {2, 4, 6, 8, 10, 12}, {1, 1, 1, 1, 1, 1}});
    // The type has to be in the project's global information before the model takes the storage
    // below. Without a type that information is left as the builder made it.
    if (!spectraType.empty()) {
      tavri::ms::MetaInformation global;
      global.setValue("SpectraType", spectraType);
      storage_->setGlobalMetaInformation(global);
    }
    view_.resize(640, 300);
    view_.show();
    view_.setModel(&model_);
    model_.setIntervalWidth(tavri::ms::Quantity(1, tavri::ms::QuantityUnit::DALTON));
    model_.setStorage(storage_);
    model_.getSpectraGroupModel().setSpectraGroup(storage_->getSpectraGroups());
  }

  // Finds an action by its Qt object name, searching all descendants of the view. An unknown name
  // gives null and callers use the result directly, so the names passed in must match the view's
  // exactly.
  QAction* action(const char* name) { return view_.findChild<QAction*>(QString::fromLatin1(name)); }

  // Adds a further spectrum with made-up intensities, without reading a spot from the project. The
  // cast relies on the list creating SpectrumModel objects.
  SpectrumModel* addSpot(const std::vector<double>& intensities) {
    auto* spot = static_cast<SpectrumModel*>(model_.getSpectra().add());
    spot->setSpectrum("Spot", plotterTestVector(plotterTestAxis), plotterTestVector(intensities));
    return spot;
  }

  RegionModel* addRegion() { return static_cast<RegionModel*>(model_.getRegions().add()); }

  // Besides m/z and mean values the mean spectrum takes a third value per position. It is 1.0
  // throughout here, in a vector sized after the means so that all three lengths agree.
  static void setMean(RegionModel* region, const std::vector<double>& means) {
    region->getMeanSpectrumModel().setSpectrum("Mean", plotterTestVector(plotterTestAxis), plotterTestVector(means),
                                               plotterTestVector(std::vector<double>(means.size(), 1.0)));
  }
  static void setSkyline(RegionModel* region, const std::vector<double>& values) {
    region->getSkylineModel().setSpectrum("Skyline", plotterTestVector(plotterTestAxis), plotterTestVector(values));
  }

  // Spot and mean curves are unrelated types with a draw mode each, so both casts are tried. A
  // missing curve fails both casts as well and gives -1, which turns into a failed expectation
  // instead of a crash.
  int drawModeOf(QObject* model) const {
    PlotItem* curve = view_.getCurveItem(model);
    if (auto* spectrum = dynamic_cast<Spectrum*>(curve)) return spectrum->drawMode;
    if (auto* mean = dynamic_cast<MeanSpectrum*>(curve)) return mean->drawMode;
    return -1;
  }

  // Spot and mean gels are separate instances of one template, hence one cast for each. No gel
  // item gives -1, but row 0 alone does not prove that an item was laid out: the hidden skyline in
  // the gel row test reports 0 too.
  int gelRowOf(QObject* model) const {
    PlotItem* gel = view_.getGelItem(model);
    if (auto* spot = dynamic_cast<SpotGel*>(gel)) return spot->row;
    if (auto* mean = dynamic_cast<MeanGel*>(gel)) return mean->row;
    return -1;
  }

  // Exports the plot as SVG and returns the document's text, in which axis titles can be searched
  // for as words. The checks are EXPECT because googletest's ASSERT macros cannot be used in a
  // function that returns a value; after a failed open the text is simply empty.
  QString svgOfView() {
    const QString file = QString::fromStdString(folder_.file("view.svg"));
    EXPECT_TRUE(view_.getPlotter()->saveSvg(file, 640, 300));
    QFile svg(file);
    EXPECT_TRUE(svg.open(QIODevice::ReadOnly));
    return QString::fromUtf8(svg.readAll());
  }

  // Keeps a picture for looking at by eye. The save's outcome is not part of any check. The output
  // folder is a macro that has to be defined as a string literal when the tests are compiled.
  static QString savePicture(const QImage& image, const QString& name) {
    const QString folder = QStringLiteral(TAVRI_PLOTTER_TEST_OUTPUT_DIR);
    QDir().mkpath(folder);
    const QString file = folder + "/" + name;
    image.save(file);
    return file;
  }

  // Shows m/z 100 + 10 x over the plot area; the y range stays as the items want it.
  void showMz100To110() {
    // Auto zoom is switched off before the rectangle is set, so that the y range of 0 to 10 given
    // next is the one in force.
    action("actionAuto_zoom_y_axis")->setChecked(false);
    view_.getPlotter()->setVisualDataRect(DataRect(100, 0, 10, 10));
  }
  // Maps m/z linearly onto the plot area and cuts the result to a whole pixel. With 100 to 110
  // shown over 500 pixels, m/z 106 lies 0.6 * 500 = 300 pixels right of the area's left edge. One
  // pixel is then 0.02 Da, so intervals made by dragging can be compared only with a tolerance.
  // The height y must lie inside the plot area for the plot to take the click.
  QPoint pixelOf(double mz, int y = 100) const {
    const QRect area = view_.getPlotter()->getPlotArea();
    const DataRect v = view_.getPlotter()->getVisualDataRect();
    return QPoint(area.left() + static_cast<int>((mz - v.left()) / v.width() * area.width()), y);
  }

  void TearDown() override {
    // Keys pressed through QTest stay held for the whole process until released.
    QTest::keyRelease(view_.getPlotter(), Qt::Key_Shift, Qt::NoModifier);
  }

  // The order of the members matters because they are destroyed from last to first: the view goes
  // while its model still exists, then the fixture gives up the storage, and the folder holding
  // the project file goes last.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<tavri::ms::IStorage> storage_;
  ModelConnectedPlotter view_;
};

// The title is the one that must appear for this pair of modes; the other two known titles must
// then be absent.
struct YTitleCase {
  bool gel;
  bool compare;
  const char* title;
};

class ModelConnectedPlotterYTitleTest : public ModelConnectedPlotterTest,
                                        public testing::WithParamInterface<YTitleCase> {};

TEST_P(ModelConnectedPlotterYTitleTest, TitleNamesTheShownScale) {
  open();
  addSpot({1, 2, 3, 4, 5, 6});
  action("actionCompareSpectra")->setChecked(GetParam().compare);
  action("actionToggle_gel_view")->setChecked(GetParam().gel);
  const QString svg = svgOfView();
  // Comparing two truth values checks both directions in one loop: the expected title has to be in
  // the picture, and each of the others has to be missing.
  for (const char* title : {"Absolute Intensity", "Relative Intensity", "Gel View Row"}) {
    EXPECT_EQ(svg.contains(QLatin1String(title)), std::string(title) == GetParam().title) << title;
  }
}

// All four combinations are listed. The last one shows which mode takes precedence: with both on,
// the axis names gel rows and not relative intensity.
INSTANTIATE_TEST_SUITE_P(Modes, ModelConnectedPlotterYTitleTest,
                         testing::Values(YTitleCase{false, false, "Absolute Intensity"},
                                         YTitleCase{false, true, "Relative Intensity"},
                                         YTitleCase{true, false, "Gel View Row"},
                                         YTitleCase{true, true, "Gel View Row"}));

// Starts from the state after opening, where auto zoom is on, and switches each mode on once. Each
// time the other action must become unchecked and the plotter's own flag must follow, so action
// and plotter cannot drift apart.
TEST_F(ModelConnectedPlotterTest, CompareModeAndAutoZoomExcludeEachOther) {
  open();
  EXPECT_TRUE(action("actionAuto_zoom_y_axis")->isChecked());
  EXPECT_TRUE(view_.getPlotter()->isAutoZoomY());
  action("actionCompareSpectra")->setChecked(true);
  EXPECT_FALSE(action("actionAuto_zoom_y_axis")->isChecked());
  EXPECT_FALSE(view_.getPlotter()->isAutoZoomY());
  action("actionAuto_zoom_y_axis")->setChecked(true);
  EXPECT_FALSE(action("actionCompareSpectra")->isChecked());
  EXPECT_TRUE(view_.getPlotter()->isAutoZoomY());
}

TEST_F(ModelConnectedPlotterTest, HidingAllRegionSpectraWarnsOnceWithTheLatestNotice) {
  QWidget window;
  // The window is the center's parent and deletes it at the end of the test, so the center must
  // not be deleted here.
  auto* center = new NotificationCenter(&window);
  NotificationManager::instance().registerCenter(center);
  open();
  // Replaced notices may still await deletion through deleteLater. Naming the event type makes Qt
  // carry out these deletions here, without a return to an event loop, so that only the notices
  // still in place are read.
  const auto texts = [center] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList result;
    for (auto* widget : center->getNotifications()) result << widget->findChild<QLabel*>("textLabel")->text();
    return result;
  };
  // Skylines go on before the means go off, so one kind of region spectrum stays visible
  // throughout and no notice may appear. The notice is due only when the second kind is hidden as
  // well.
  action("actionShow_skyline_spectra")->setChecked(true);
  action("actionShow_mean_spectra")->setChecked(false);
  EXPECT_TRUE(texts().isEmpty());
  action("actionShow_skyline_spectra")->setChecked(false);
  EXPECT_THAT(texts(), testing::ElementsAre("The spectrum view will not show anything region related now."));
  // Hiding everything a second time raises the notice again. The list must still hold one entry,
  // so the new notice has to take the place of the old one instead of joining it.
  action("actionShow_skyline_spectra")->setChecked(true);
  action("actionShow_skyline_spectra")->setChecked(false);
  EXPECT_THAT(texts(), testing::ElementsAre("The spectrum view will not show anything region related now."));
  EXPECT_FALSE(action("actionShow_standard_deviation")->isEnabled());
}

// Two widths are applied in turn because the result depends on the earlier one: when the width
// equals the axis step, the mode chosen before is kept. A single width could not show this.
struct SticksCase {
  double firstWidth;
  double secondWidth;
  int modeAfterSecond;
};

class ModelConnectedPlotterSticksTest : public ModelConnectedPlotterTest,
                                        public testing::WithParamInterface<SticksCase> {};

// The mass axis steps by 1 Da.
TEST_P(ModelConnectedPlotterSticksTest, LastStepAgainstTheIntervalWidthChoosesSticksOrLine) {
  open();
  RegionModel* region = addRegion();
  setMean(region, {1, 2, 3, 2, 1, 0});
  SpectrumModel* spot = addSpot({1, 2, 3, 4, 5, 6});
  model_.setIntervalWidth(tavri::ms::Quantity(GetParam().firstWidth, tavri::ms::QuantityUnit::DALTON));
  model_.setIntervalWidth(tavri::ms::Quantity(GetParam().secondWidth, tavri::ms::QuantityUnit::DALTON));
  EXPECT_EQ(drawModeOf(spot), GetParam().modeAfterSecond);
  EXPECT_EQ(drawModeOf(&region->getMeanSpectrumModel()), GetParam().modeAfterSecond);
}

INSTANTIATE_TEST_SUITE_P(Widths, ModelConnectedPlotterSticksTest,
                         testing::Values(SticksCase{2, 0.5, Spectrum::Sticks},   // step wider: sticks
                                         SticksCase{0.5, 2, Spectrum::Line},     // step narrower: line
                                         SticksCase{0.5, 1, Spectrum::Sticks},   // equal keeps sticks
                                         SticksCase{2, 1, Spectrum::Line}));     // equal keeps the line

TEST_F(ModelConnectedPlotterTest, PeakProjectsDrawSpotSticksAndRegionLinesWithSticks) {
  open("Peaks");
  RegionModel* region = addRegion();
  setMean(region, {1, 2, 3, 2, 1, 0});
  setSkyline(region, {2, 3, 4, 3, 2, 1});
  SpectrumModel* spot = addSpot({1, 2, 3, 4, 5, 6});
  // In an ordinary project a step of 1 Da against a width of 5 Da would give lines. Sticks found
  // here can therefore only come from the project's spectra type. The region curves combine both
  // flags, the spot curve has sticks alone.
  model_.setIntervalWidth(tavri::ms::Quantity(5, tavri::ms::QuantityUnit::DALTON));
  EXPECT_EQ(drawModeOf(spot), Spectrum::Sticks);
  EXPECT_EQ(drawModeOf(&region->getMeanSpectrumModel()), Spectrum::Sticks | Spectrum::Line);
  EXPECT_EQ(drawModeOf(&region->getSkylineModel()), Spectrum::Sticks | Spectrum::Line);
}

TEST_F(ModelConnectedPlotterTest, HypothesisTestRangeDrawsSticksWithThresholdAndBaseLines) {
  open();
  // A width of 5 Da is far above the 1 Da between the positions and would turn an ordinary
  // spectrum into a line, so the sticks expected below do not depend on the width rule.
  model_.setIntervalWidth(tavri::ms::Quantity(5, tavri::ms::QuantityUnit::DALTON));
  auto positions = storage_->addSamplePositions(tavri::ms::ObjectName("Axis"), {100, 101, 102, 103});
  // One value belongs to each of the four positions, and 0.05 is the level at which the threshold
  // line is expected.
  auto test = storage_->addHypothesisTestMzRange(*positions, {0.01, 0.04, 0.03, 0.5},
                                                 tavri::ms::ObjectName("T-Test"), 0.05);
  model_.getMzRangeModel().setMzRange(std::dynamic_pointer_cast<tavri::ms::MzRange>(test));

  // The lookup must succeed before anything is read from the item, so null ends the test here. The
  // same holds for the two lines below.
  Spectrum* peaks = view_.getThresholdSpectrumItem();
  ASSERT_NE(peaks, nullptr);
  EXPECT_EQ(peaks->drawMode, Spectrum::Sticks);
  Spectrum* threshold = view_.getThresholdLineItem();
  Spectrum* base = view_.getBaseLineItem();
  ASSERT_NE(threshold, nullptr);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(threshold->name, "Threshold");
  EXPECT_EQ(base->name, "Threshold");
  EXPECT_EQ(threshold->pen.style(), Qt::DashLine);
  EXPECT_EQ(base->pen.style(), Qt::SolidLine);
  // Both lines are flat and run from the first position to the last, 100 to 103. One lies at the
  // threshold of 0.05 and has no height, the other lies at 0. The pen style is what tells them
  // apart, since both carry the same name.
  const DataRect thresholdRect = threshold->getBoundingRect();
  const DataRect baseRect = base->getBoundingRect();
  EXPECT_FLOAT_EQ(thresholdRect.top(), 0.05f);
  EXPECT_FLOAT_EQ(thresholdRect.height(), 0.0f);
  EXPECT_FLOAT_EQ(baseRect.top(), 0.0f);
  EXPECT_FLOAT_EQ(thresholdRect.left(), 100.0f);
  EXPECT_FLOAT_EQ(thresholdRect.right(), 103.0f);
  EXPECT_FLOAT_EQ(baseRect.left(), 100.0f);
  EXPECT_FLOAT_EQ(baseRect.right(), 103.0f);
  EXPECT_TRUE(action("actionSelect_next_m_z_interval")->isEnabled());

  // A plain range drops the three items.
  auto plain = storage_->addMzRange({tavri::ms::MzRange::Interval(100, 101)}, tavri::ms::ObjectName("Picked"));
  model_.getMzRangeModel().setMzRange(plain);
  EXPECT_EQ(view_.getThresholdSpectrumItem(), nullptr);
  EXPECT_EQ(view_.getThresholdLineItem(), nullptr);
}

// Rows are counted from 0 over the spectra that are shown: first the means in the order of their
// regions, then the spot. If the hidden skyline took a row, the spot would end up above row 2.
TEST_F(ModelConnectedPlotterTest, GelRowsSkipTheHiddenSkylineGroup) {
  open();
  RegionModel* first = addRegion();
  RegionModel* second = addRegion();
  setMean(first, {1, 2, 3, 2, 1, 0});
  setMean(second, {3, 2, 1, 2, 3, 4});
  setSkyline(first, {2, 3, 4, 3, 2, 1});
  SpectrumModel* spot = addSpot({1, 2, 3, 4, 5, 6});
  action("actionToggle_gel_view")->setChecked(true);

  EXPECT_EQ(gelRowOf(&first->getMeanSpectrumModel()), 0);
  EXPECT_EQ(gelRowOf(&second->getMeanSpectrumModel()), 1);
  EXPECT_EQ(gelRowOf(spot), 2);
  EXPECT_EQ(gelRowOf(&first->getSkylineModel()), 0);  // never laid out

  const QImage image = view_.getPlotter()->renderImage(640, 300);
  savePicture(image, "ModelConnectedPlotter_gel.png");
  // Three bands stacked from the bottom; at m/z 102.5 the first mean peaks (full colour), the
  // second has its minimum (no colour) and the spot spectrum lies in between.
  const QRect area = view_.getPlotter()->getPlotArea();
  // The axis runs from 100 to 105, so the middle column of the plot area stands for m/z 102.5.
  const int x = area.left() + area.width() / 2;
  // With three bands the centre of a row lies at (2 * row + 1) / 6 of the height above the bottom:
  // 1/6, 1/2 and 5/6. The background is white, with red at 255, so 255 minus red tells how
  // strongly the gel covers it: 0 for nothing, 255 for full cover.
  const auto alphaAt = [&](int row) {
    const int y = area.bottom() - area.height() * (2 * row + 1) / 6;
    return 255 - QColor(image.pixel(x, y)).red();
  };
  EXPECT_GT(alphaAt(0), 240);
  EXPECT_LT(alphaAt(1), 10);
  // Around 102.5 the spot's intensity is 3 to 4 in a spectrum running from 1 to 6, so a medium
  // strength is expected. The bounds are wide because the exact shade depends on how the column
  // falls between two positions.
  EXPECT_GT(alphaAt(2), 60);
  EXPECT_LT(alphaAt(2), 200);
}

// Announces new data during a bulk change and counts the curves replaced when it ends. The curves
// exist before the bulk change begins, since the means are set outside it, so each rebuild shows
// up as the destruction of an old curve.
TEST_F(ModelConnectedPlotterTest, BulkChangeBuildsEachRegionOnceUnderPreparingSpectra) {
  open();
  std::vector<RegionModel*> regions;
  for (int i = 0; i < 20; ++i) {
    regions.push_back(addRegion());
    setMean(regions.back(), {1, 2, 3, 2, 1, 0});
  }
  model_.getRegions().beginBulkChange();
  // Each model announces new data once, the first one twice: it is rebuilt twice.
  for (RegionModel* region : regions) Q_EMIT region->getMeanSpectrumModel().dataChanged();
  Q_EMIT regions[0]->getMeanSpectrumModel().dataChanged();

  // Counts every curve a model loses: a watcher follows each model to its next curve once the
  // end's event processing runs, so a second rebuild would count too.
  int rebuilds = 0;
  // Serves as the receiver of all connections and queued calls below. It is declared after the
  // counter and so destroyed before it, which cuts the connections while the counter still exists;
  // curves deleted later with the view no longer reach it.
  QObject watchers;
  std::function<void(QObject*)> watch = [&](QObject* model) {
    // While the old curve is being destroyed its successor cannot be relied on to be in place. The
    // call to watch again is therefore queued and looks the curve up later. It refers to the
    // function object by reference, so all such calls have to run before the test returns.
    QObject::connect(view_.getCurveItem(model), &QObject::destroyed, &watchers, [&, model] {
      ++rebuilds;
      QMetaObject::invokeMethod(&watchers, [&watch, model] { watch(model); }, Qt::QueuedConnection);
    });
  };
  for (RegionModel* region : regions) watch(&region->getMeanSpectrumModel());
  QStringList labels;
  // The progress dialog exists only while the bulk change is ending, so it has to be looked for
  // from inside. A queued call does this: it runs when the ending processes events. If no events
  // were processed there, the call would run after the dialog had gone and the list of labels
  // would stay empty.
  QMetaObject::invokeMethod(
      &view_,
      [&] {
        if (auto* dialog = view_.findChild<ProgressReportDialog*>()) labels << dialog->labelText();
      },
      Qt::QueuedConnection);
  model_.getRegions().endBulkChange();
  // Delivers what is still queued, so that watchers move on to the new curves and postponed
  // rebuilds are counted too.
  QCoreApplication::sendPostedEvents();

  EXPECT_THAT(labels, testing::ElementsAre("Preparing spectra"));
  // Twenty regions with one announcement each and one more for the first region make 21.
  EXPECT_EQ(rebuilds, 21);
  EXPECT_EQ(view_.findChild<ProgressReportDialog*>(), nullptr);
}

// Removes a region from within the end of a bulk change. Means and skylines are set after the
// change has begun, so the curves of all three regions are still due when it ends, and the third
// region vanishes while that work is going on.
TEST_F(ModelConnectedPlotterTest, RegionRemovedWhileTheBulkEndRunsIsSkipped) {
  open();
  std::vector<RegionModel*> regions;
  for (int i = 0; i < 3; ++i) regions.push_back(addRegion());
  model_.getRegions().beginBulkChange();
  for (RegionModel* region : regions) {
    setMean(region, {1, 2, 3, 2, 1, 0});
    setSkyline(region, {2, 3, 4, 3, 2, 1});
  }
  // A QPointer turns null when its object is deleted. The plain pointer in the vector does not and
  // is left dangling, which is why the final loop stops before index 2.
  QPointer<RegionModel> doomed = regions[2];
  QMetaObject::invokeMethod(
      &view_, [&] { model_.getRegions().remove(doomed.data()); }, Qt::QueuedConnection);
  model_.getRegions().endBulkChange();

  // Nothing delivers queued events between the end of the bulk change and this line. A null
  // pointer therefore proves that the removal ran inside the ending, which is the situation the
  // test is about.
  EXPECT_TRUE(doomed.isNull());
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(view_.getCurveItem(&regions[i]->getMeanSpectrumModel()), nullptr) << i;
    EXPECT_NE(view_.getCurveItem(&regions[i]->getSkylineModel()), nullptr) << i;
  }
}

TEST_F(ModelConnectedPlotterTest, MzImageBandShowsTheColourMapFromBottomToTop) {
  open();
  MzImageModel* image = model_.getSpectraGroupModel().getMzImageModels().getCurrentModel();
  ASSERT_NE(image, nullptr);
  // A spectrum of zeros gives the view its m/z extent from 100 to 105 without a curve that rises
  // into the pixels read below.
  addSpot({0, 0, 0, 0, 0, 0});
  image->setMzRange({MzImageModel::Interval(101.4, 101.6)});
  view_.getPlotter()->fitToItems();
  const QImage picture = view_.getPlotter()->renderImage(640, 300);
  savePicture(picture, "ModelConnectedPlotter_mzImage.png");

  // A map only two pixels wide holds just its ends: the colour for the lowest value at 0 and for
  // the highest at 1.
  const QImage map = image->getColorMapModel()->createPixmap(2, 1).toImage();
  const QColor low(map.pixel(0, 0));
  const QColor high(map.pixel(1, 0));
  // Adds up the differences of the three colour channels. The band is read slightly inside its
  // ends, where the colour need not equal the end colour, so the test asks only which end is
  // nearer.
  const auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  const QRect area = view_.getPlotter()->getPlotArea();
  const DataRect visible = view_.getPlotter()->getVisualDataRect();
  // The column in the middle of the interval from 101.4 to 101.6. With 5 Da over 500 pixels the
  // band is about 20 pixels wide, so cutting to a whole pixel does not leave it.
  const int x = area.left() + static_cast<int>((101.5 - visible.left()) / visible.width() * area.width());
  const QColor bottom(picture.pixel(x, area.bottom() - 2));
  const QColor top(picture.pixel(x, area.top() + 2));
  EXPECT_NE(bottom, QColor(Qt::white));
  EXPECT_LT(distance(bottom, low), distance(bottom, high));
  EXPECT_LT(distance(top, high), distance(top, low));
  // At m/z 104.5 no interval is set, so the background must show through. This rules out a colour
  // map painted over the whole plot.
  const int outside = area.left() + static_cast<int>((104.5 - visible.left()) / visible.width() * area.width());
  EXPECT_EQ(picture.pixel(outside, area.top() + 2), QColor(Qt::white).rgb());

  // An empty range has to take the band away: the pixel that was coloured before must be white
  // again.
  image->setMzRange({});
  EXPECT_EQ(view_.getPlotter()->renderImage(640, 300).pixel(x, area.bottom() - 2), QColor(Qt::white).rgb());
}

// The band's strip is kept between images: after every new image, colour map or manual colour it
// must show, row for row, the strip of the map then chosen.
TEST_F(ModelConnectedPlotterTest, MzImageBandFollowsEveryImageAndColourMap) {
  open();
  MzImageModel* image = model_.getSpectraGroupModel().getMzImageModels().getCurrentModel();
  ASSERT_NE(image, nullptr);
  addSpot({0, 0, 0, 0, 0, 0});
  ColorMapModel& map = *image->getColorMapModel();
  struct Step {
    double mz;
    const char* map;
    QList<QColor> manual;
  };
  // Neighbouring steps differ in different ways: only the m/z changes, only the map changes, or
  // both do. The two manual steps keep the map's name and change its colours, so a strip
  // remembered by name alone would be noticed. The last step returns to a map used earlier.
  const std::vector<Step> steps{
      {101.5, "Jet", {}},       {103.5, "Jet", {}},     {103.5, "Grayscale", {}},
      {102.5, "Grayscale", {}}, {102.5, "Hot", {}},     {101.5, "Manual", {Qt::red, Qt::blue}},
      {103.5, "Manual", {Qt::green, Qt::yellow}},       {102.5, "Jet", {}},
  };
  Plotter* plotter = view_.getPlotter();
  for (const Step& step : steps) {
    const std::string what = std::to_string(step.mz) + " " + step.map;
    // The manual colours are given first, so that they are in place when the manual map is chosen.
    map.setManualColors(step.manual);
    map.setColorMap(QString::fromLatin1(step.map), 0, 0);
    image->setMzRange({MzImageModel::Interval(step.mz - 0.1, step.mz + 0.1)});
    const QImage shown = plotter->grab().toImage();
    ASSERT_GT(shown.width(), 0) << what;
    // Builds the expected strip by laying the horizontal map on its side. The transform sends x to
    // -y, so the left, low end comes to the bottom: in a plot 300 pixels high, column 0 becomes
    // row 299 and column 299 becomes row 0. The strip covers the plotter's whole height and not
    // just the plot area, so that row y of the screen picture compares with row y of the strip.
    const QImage strip =
        map.createPixmap(plotter->height(), 1).transformed(QTransform(0, -1, -1, 0, 0, 0)).toImage();
    const QRect area = plotter->getPlotArea();
    const DataRect visible = plotter->getVisualDataRect();
    const int x = area.left() + static_cast<int>((step.mz - visible.left()) / visible.width() * area.width());
    int differing = 0;
    // Two rows at either end of the plot area are left out. All others must match exactly, without
    // the tolerance of the test before.
    for (int y = area.top() + 2; y < area.bottom() - 2; ++y) {
      differing += shown.pixel(x, y) != strip.pixel(0, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << what;
    if (differing != 0) savePicture(shown, "ModelConnectedPlotter_band.png");
  }
}

// Until a spot's spectrum is shown, the plot says how to get one there: a plain click in the
// image only moves the crosshair, Shift and a click show the spot's spectrum.
TEST_F(ModelConnectedPlotterTest, AHintSaysWhereASpotsSpectrumWillAppearUntilOneIs) {
  // The steps of open() are written out here because the hint must be observed before any project
  // is set, and because the project then arrives through a cleared model.
  auto* hint = view_.findChild<QLabel*>("spotSpectrumHint");
  ASSERT_NE(hint, nullptr);
  view_.resize(640, 300);
  view_.show();
  // The hint counts as visible only if its parents are shown, and its geometry is read below, so
  // the window must really be up first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
  view_.setModel(&model_);
  EXPECT_FALSE(hint->isVisible());  // no project, no spectra to show

  // A project opens as the main window opens one: the model starts afresh, then takes it.
  model_.clear();
  storage_ = tavri::test::buildProject(folder_.file("p.tvl"), plotterTestAxis,
                                       {{0, 0, 3, 0, 0, 0}, {2, 4, 6, 8, 10, 12}, {1, 1, 1, 1, 1, 1}});
  model_.setStorage(storage_);
  model_.getSpectraGroupModel().setSpectraGroup(storage_->getSpectraGroups());
  ASSERT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), "Shift+click a spot in the image to show its spectrum here");
  const QRect area = view_.getPlotter()->getPlotArea();
  const QRect shown = hint->geometry();
  EXPECT_TRUE(area.contains(shown)) << "inside the plot area";
  EXPECT_GT(shown.height(), 0);
  EXPECT_GE(shown.width(), hint->fontMetrics().horizontalAdvance(hint->text()));  // not cut
  // Its letters are on the screen's picture of the plot: dark pixels in the hint's rectangle.
  const QImage picture = view_.getPlotter()->grab(shown).toImage();
  // The value of a colour is its strongest channel. Values below 160 count grey, smoothed parts of
  // letters as well as black ones, but not a light background. More than 50 such pixels means that
  // text was painted and the label does not merely report itself visible.
  int dark = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) dark += QColor(picture.pixel(x, y)).value() < 160;
  EXPECT_GT(dark, 50);

  // The spot's spectrum arrives as a Shift+click in the image brings it; the hint goes.
  SpectrumModel* current = model_.getSpectra().getCurrentModel();
  ASSERT_NE(current, nullptr);
  // Loads a spot from the project, unlike addSpot(), which hands over made-up vectors. The check
  // that follows makes sure a spectrum was found, since the hint would otherwise rightly stay.
  current->setSpectrum(tavri::ms::Spot(1));
  ASSERT_FALSE(current->isNull());
  EXPECT_FALSE(hint->isVisible());
  // The hint depends on the present state and not on whether a spectrum was ever shown: clearing
  // the model brings it back.
  current->clear();
  EXPECT_TRUE(hint->isVisible());
}

TEST_F(ModelConnectedPlotterTest, SpotCurveIsDrawnWithTheModelsColour) {
  open();
  // A width above the axis step of 1 Da makes the curve a continuous line, which leaves enough
  // coloured pixels to count.
  model_.setIntervalWidth(tavri::ms::Quantity(5, tavri::ms::QuantityUnit::DALTON));
  SpectrumModel* spot = addSpot({1, 2, 3, 4, 5, 6});
  spot->setColor(QColor(200, 0, 0));
  action("actionAuto_zoom_y_axis")->setChecked(false);
  view_.getPlotter()->fitToItems();
  const QImage image = view_.getPlotter()->renderImage(640, 300);
  savePicture(image, "ModelConnectedPlotter_spot.png");
  int redPixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c(image.pixel(x, y));
      // Accepts the model's colour and near shades of it. A smoothed edge pixel that is half
      // white, about (227, 127, 127), is not counted because its green and blue are too high.
      if (c.red() > 150 && c.green() < 80 && c.blue() < 80) ++redPixels;
    }
  }
  EXPECT_GT(redPixels, 100);
  EXPECT_EQ(view_.getPlotter()->objectName(), "plotter");
}

using Interval = tavri::ms::MzRange::Interval;
using Intervals = std::vector<Interval>;

// Bounds of interval lists, for messages that say what differs.
std::string plotterTestText(const Intervals& intervals) {
  std::string text;
  for (const auto& i : intervals) text += "[" + std::to_string(i.lower()) + ", " + std::to_string(i.upper()) + "] ";
  return text;
}

// Compares the lists position by position, so their order counts. A tolerance of 0 demands equal
// bounds. A difference in length leaves this function at once, which keeps the loop from reading
// past the shorter list, but the calling test goes on.
void expectIntervalsNear(const Intervals& actual, const Intervals& expected, double tolerance) {
  ASSERT_EQ(actual.size(), expected.size()) << plotterTestText(actual);
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].lower(), expected[i].lower(), tolerance) << i << ": " << plotterTestText(actual);
    EXPECT_NEAR(actual[i].upper(), expected[i].upper(), tolerance) << i << ": " << plotterTestText(actual);
  }
}

// The name becomes part of the test's name, so it must be unique and consist of letters, digits
// and underscores. The flag slot says whether an image slot exists before the drag, toNewSlot
// whether the drag should create one, and box is the title of the warning expected, if any.
struct ShiftDragCase {
  const char* name;
  Qt::KeyboardModifiers keys;
  bool slot;
  bool toNewSlot;
  const char* box;
};

class ModelConnectedPlotterShiftDragTest : public ModelConnectedPlotterTest,
                                           public testing::WithParamInterface<ShiftDragCase> {};

// Puts one interval into the selection, drags a second one with the case's keys held, and checks
// three things: the selection itself, which image received it, and whether a warning appeared.
TEST_P(ModelConnectedPlotterShiftDragTest, SecondDraggedIntervalSendsTheNormalisedSelection) {
  const ShiftDragCase& c = GetParam();
  open();
  model_.setIntervalWidth(tavri::ms::Quantity(1, tavri::ms::QuantityUnit::DALTON));
  addSpot({1, 2, 3, 4, 5, 6});
  showMz100To110();
  auto& images = model_.getSpectraGroupModel().getMzImageModels();
  MzImageModel* current = images.getCurrentModel();
  ASSERT_NE(current, nullptr);
  // Removing the current slot must leave none selected. The pointer is cleared as well, because
  // the checks below use it to tell whether there was a slot.
  if (!c.slot) {
    images.remove(current);
    current = nullptr;
    ASSERT_EQ(images.getCurrentModel(), nullptr);
  }
  const std::size_t slots = images.size();
  Plotter* plotter = view_.getPlotter();
  // Set while no key is held. The current image must stay empty, so that what it holds after the
  // drag can only have come from the drag.
  plotter->getSelection()->setIntervals({Interval(101, 101.2)});
  if (current != nullptr) {
    EXPECT_TRUE(current->getMzRange().empty()) << "nothing is sent without a key";
  }

  tavri::test::ScriptedPrompts prompts;
  // The answer has to be ready before the drag, because the warning opens while the mouse event is
  // still being handled.
  if (!std::string(c.box).empty()) prompts.answer(QMessageBox::Ok);
  // The second interval joins the first with Control held.
  const Qt::KeyboardModifiers held = c.keys | Qt::ControlModifier;
  // The modifiers of a mouse event do not amount to a key press, so Shift is also sent to the
  // plotter as a key of its own. TearDown() releases it again.
  if (c.keys.testFlag(Qt::ShiftModifier)) QTest::keyPress(plotter, Qt::Key_Shift, c.keys);
  QTest::mousePress(plotter, Qt::LeftButton, held, pixelOf(106));
  // Built by hand because QTest::mouseMove() takes neither a held button nor modifiers, and a drag
  // needs both in the event.
  QMouseEvent move(QEvent::MouseMove, pixelOf(108), plotter->mapToGlobal(pixelOf(108)), Qt::NoButton, Qt::LeftButton,
                   held);
  QApplication::sendEvent(plotter, &move);
  QTest::mouseRelease(plotter, Qt::LeftButton, held, pixelOf(108));

  // [101, 101.2] is widened about its centre to 1 Da; the dragged one is wide enough.
  const Intervals selection = plotter->getSelection()->getIntervals();
  expectIntervalsNear(selection, {Interval(100.6, 101.6), Interval(106, 108)}, 0.05);
  MzImageModel* target = nullptr;
  if (c.toNewSlot) {
    ASSERT_EQ(images.size(), slots + 1);
    // The new slot is appended, so its index equals the number of slots counted before the drag.
    target = images.at(static_cast<int>(slots));
    if (current != nullptr) {
      EXPECT_TRUE(current->getMzRange().empty());
    }
  } else {
    EXPECT_EQ(images.size(), slots);
    target = current;
  }
  // Only a drag with Shift and no warning sends anything, and then the image must hold exactly the
  // normalised selection, hence the tolerance of 0. Without Shift the image must stay empty. With
  // no slot at all there is no target, and only the warning is checked.
  if (target != nullptr && std::string(c.box).empty() && c.keys.testFlag(Qt::ShiftModifier)) {
    expectIntervalsNear(target->getMzRange(), selection, 0);
  } else if (target != nullptr) {
    EXPECT_TRUE(target->getMzRange().empty());
  }
  if (std::string(c.box).empty()) {
    EXPECT_TRUE(prompts.boxes().empty());
  } else {
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, c.box);
    EXPECT_EQ(prompts.boxes()[0].text, "There is no slot selected to display this MzImage, please create or select a "
                                      "slot from the legend and try again");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ModelConnectedPlotterShiftDragTest,
    testing::Values(ShiftDragCase{"ShiftSendsToTheCurrentImage", Qt::ShiftModifier, true, false, ""},
                    ShiftDragCase{"ShiftAltSendsToANewSlot", Qt::ShiftModifier | Qt::AltModifier, true, true, ""},
                    ShiftDragCase{"WithoutSlotWarns", Qt::ShiftModifier, false, false,
                                  "Cannot display MzImage for this Range"},
                    ShiftDragCase{"WithoutShiftNothingIsSent", Qt::NoModifier, true, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The selection before the step, the visible m/z range and the direction are given; expected is
// the interval selected afterwards and leftAfter the left edge of the view. The view's width has
// no second field because it must not change.
struct StepCase {
  const char* name;
  bool next;
  Intervals from;
  float visibleLeft;
  float visibleWidth;
  Interval expected;
  float leftAfter;
};

class ModelConnectedPlotterStepTest : public ModelConnectedPlotterTest,
                                      public testing::WithParamInterface<StepCase> {};

TEST_P(ModelConnectedPlotterStepTest, SelectsTheNeighbourAndMovesOnlyToShowIt) {
  const StepCase& c = GetParam();
  open();
  // The width of 0.1 Da is smaller than each interval used in the cases, so none is widened and
  // the bounds stay as given.
  model_.setIntervalWidth(tavri::ms::Quantity(0.1, tavri::ms::QuantityUnit::DALTON));
  addSpot({1, 2, 3, 4, 5, 6});
  // Stored out of order: the first stored is not the leftmost, the last not the rightmost.
  auto range = storage_->addMzRange({Interval(103, 103.5), Interval(101, 101.5), Interval(104.5, 105)},
                                    tavri::ms::ObjectName("Peaks"));
  model_.getMzRangeModel().setMzRange(range);
  action("actionAuto_zoom_y_axis")->setChecked(false);
  view_.getPlotter()->setVisualDataRect(DataRect(c.visibleLeft, 0, c.visibleWidth, 10));
  view_.getPlotter()->getSelection()->setIntervals(c.from);

  action(c.next ? "actionSelect_next_m_z_interval" : "actionSelect_previous_m_z_interval")->trigger();

  expectIntervalsNear(view_.getPlotter()->getSelection()->getIntervals(), {c.expected}, 1e-12);
  const DataRect v = view_.getPlotter()->getVisualDataRect();
  // The tolerance is coarser than for the intervals because the visible range is given in single
  // precision.
  EXPECT_NEAR(v.left(), c.leftAfter, 1e-4);
  EXPECT_NEAR(v.width(), c.visibleWidth, 1e-4) << "the zoom never changes";
}

// The view moves only when the new interval is not visible, and then its centre goes to the
// middle: (103 + 103.5) / 2 = 103.25 less half the width of 2 gives 102.25. The first two cases
// are the exception: from an empty selection the view stays at 100 to 102, though the interval
// chosen lies outside it. In the case that wraps forward, 101 to 101.5 is already within 100 to
// 106, so nothing moves.
INSTANTIATE_TEST_SUITE_P(
    Intervals, ModelConnectedPlotterStepTest,
    testing::Values(
        StepCase{"NextFromNothingTakesTheFirstStoredAndStays", true, {}, 100, 2, Interval(103, 103.5), 100},
        StepCase{"PreviousFromNothingTakesTheLastStored", false, {}, 100, 2, Interval(104.5, 105), 100},
        // Centred on 103.25 with the width of 2 kept.
        StepCase{"NextTakesTheNearestStartAndCentresIt", true, {Interval(101, 101.5)}, 100, 2, Interval(103, 103.5),
                 102.25},
        StepCase{"NextPastTheLastWrapsToTheSmallestStart", true, {Interval(105.2, 105.4)}, 100, 6,
                 Interval(101, 101.5), 100},
        // Centred on 104.75.
        StepCase{"PreviousBeforeTheFirstWrapsToTheLargestEnd", false, {Interval(100, 100.2)}, 100, 2,
                 Interval(104.5, 105), 103.75},
        StepCase{"PreviousTakesTheNearestEndWhichIsVisible", false, {Interval(104.5, 105)}, 100, 6,
                 Interval(103, 103.5), 100}),
    [](const auto& info) { return std::string(info.param.name); });

// The field truncate is the answer to the question about truncation and nameGiven tells whether
// the save dialog is then accepted. An empty list in stored means that the project must gain no
// range.
struct SaveIntervalsCase {
  const char* name;
  QMessageBox::StandardButton truncate;
  bool nameGiven;
  Intervals stored;
};

class ModelConnectedPlotterSaveIntervalsTest : public ModelConnectedPlotterTest,
                                               public testing::WithParamInterface<SaveIntervalsCase> {};

TEST_P(ModelConnectedPlotterSaveIntervalsTest, IntervalsPartlyOutsideTheAxisAreTruncatedOnlyOnOk) {
  const SaveIntervalsCase& c = GetParam();
  open();
  model_.setIntervalWidth(tavri::ms::Quantity(0.1, tavri::ms::QuantityUnit::DALTON));
  addSpot({1, 2, 3, 4, 5, 6});
  // The mass axis spans 100 to 105: the first lies outside, the last reaches beyond.
  view_.getPlotter()->getSelection()->setIntervals({Interval(99, 99.5), Interval(102, 102.5), Interval(104.8, 106)});
  const std::size_t before = storage_->getMzRanges().size();
  QString dialogTitle;
  // Stands in for showing the save dialog: it notes the title, fills in the name and returns the
  // result code the dialog would have given. The title stays empty if the dialog is never reached.
  view_.setSaveDialogRunner([&](SaveStorageObjectDialog& dialog) {
    dialogTitle = dialog.windowTitle();
    if (!c.nameGiven) return static_cast<int>(QDialog::Rejected);
    dialog.setName(QStringLiteral("Picked"));
    return static_cast<int>(QDialog::Accepted);
  });
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(c.truncate);
  // Triggering a disabled action does nothing in Qt, so this check separates a disabled action
  // from a save that went wrong.
  ASSERT_TRUE(action("actionSave_selection_as_m_z_intervals")->isEnabled());

  action("actionSave_selection_as_m_z_intervals")->trigger();

  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Warning");
  EXPECT_EQ(prompts.boxes()[0].text,
            "The given m/z intervals are not compatible, but can be truncated to be compatible. Truncate m/z "
            "intervals?");
  // The dialog may come up only after the truncation was agreed to. After Cancel the title must
  // still be empty.
  EXPECT_EQ(dialogTitle, c.truncate == QMessageBox::Ok ? "Save m/z intervals" : "");
  const auto ranges = storage_->getMzRanges();
  if (c.stored.empty()) {
    EXPECT_EQ(ranges.size(), before);
    return;
  }
  ASSERT_EQ(ranges.size(), before + 1);
  EXPECT_EQ(ranges.back()->getName().toString(), "Picked");
  expectIntervalsNear(ranges.back()->getIntervals(), c.stored, 0);
}

// Truncating works on whole intervals. With the axis from 100 to 105, 99 to 99.5 is dropped
// because it lies entirely outside, while 104.8 to 106 overlaps the axis and is stored with its
// upper bound of 106, not cut to 105.
INSTANTIATE_TEST_SUITE_P(
    Answers, ModelConnectedPlotterSaveIntervalsTest,
    testing::Values(SaveIntervalsCase{"CancelStoresNothing", QMessageBox::Cancel, true, {}},
                    SaveIntervalsCase{"OkStoresTheOverlappingOnes", QMessageBox::Ok, true,
                                      {Interval(102, 102.5), Interval(104.8, 106)}},
                    SaveIntervalsCase{"RejectedNameStoresNothing", QMessageBox::Ok, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag moves tells whether the view is fitted to the items afterwards, which is seen from its
// left edge jumping from 100.5 to 100.
struct SelectionActionCase {
  const char* name;
  const char* action;  // none: an interval typed into the toolbar's editor
  bool locked;
  Intervals expected;
  bool moves;
};

class ModelConnectedPlotterSelectionActionTest : public ModelConnectedPlotterTest,
                                                 public testing::WithParamInterface<SelectionActionCase> {};

TEST_P(ModelConnectedPlotterSelectionActionTest, ChangesTheSelectionAndFitsTheViewOnlyWhereAllowed) {
  const SelectionActionCase& c = GetParam();
  open();
  model_.setIntervalWidth(tavri::ms::Quantity(0.1, tavri::ms::QuantityUnit::DALTON));
  addSpot({1, 2, 3, 4, 5, 6});
  model_.getMzRangeModel().setMzRange(
      storage_->addMzRange({Interval(101, 101.5), Interval(103, 103.5)}, tavri::ms::ObjectName("Peaks")));
  action("actionAuto_zoom_y_axis")->setChecked(false);
  action("actionLock_Axes")->setChecked(c.locked);
  // The view starts at 100.5 to 101.5, inside the spectrum, so that a fit is bound to change the
  // left edge and a view left alone is recognisable.
  view_.getPlotter()->setVisualDataRect(DataRect(100.5f, 0, 1, 10));
  view_.getPlotter()->getSelection()->setIntervals({Interval(101.2, 102.2)});

  if (std::string(c.action).empty()) {
    CentroidAndWidthWidget* editor = view_.getCentroidAndWidthWidget();
    editor->setCentroid(103);
    editor->setWidth(tavri::ms::Quantity(0.5, tavri::ms::QuantityUnit::DALTON));
    // The values are set by code and not typed, so the signal that reports a user's edit is sent
    // by hand.
    Q_EMIT editor->valueEdited();
  } else {
    action(c.action)->trigger();
  }

  expectIntervalsNear(view_.getPlotter()->getSelection()->getIntervals(), c.expected, 1e-9);
  // Fitting shows every item: the spot spectrum from m/z 100 on.
  EXPECT_FLOAT_EQ(view_.getPlotter()->getVisualDataRect().left(), c.moves ? 100.0f : 100.5f);
}

// Removing and reducing treat a partial overlap differently. The selected 101.2 to 102.2 overlaps
// the stored 101 to 101.5: removing drops the selected interval as a whole, reducing keeps the
// common part, 101.2 to 101.5. Locked axes leave the selection's change as it is and only suppress
// the fit. The editor's width counts to each side of the centre, so 103 with 0.5 gives 102.5 to
// 103.5.
INSTANTIATE_TEST_SUITE_P(
    Actions, ModelConnectedPlotterSelectionActionTest,
    testing::Values(
        // [101.2, 102.2] touches [101, 101.5]: the stored intervals take its place.
        SelectionActionCase{"AddFitsTheView", "actionAdd_m_z_intervals_to_selection", false,
                            {Interval(101, 101.5), Interval(103, 103.5)}, true},
        SelectionActionCase{"AddWithLockedAxesStays", "actionAdd_m_z_intervals_to_selection", true,
                            {Interval(101, 101.5), Interval(103, 103.5)}, false},
        SelectionActionCase{"RemoveDropsWhatOverlaps", "actionRemove_m_z_intervals_from_selection", false, {}, false},
        SelectionActionCase{"ReduceKeepsTheOverlap", "actionReduce_selection_to_m_z_intervals", false,
                            {Interval(101.2, 101.5)}, false},
        SelectionActionCase{"TypedIntervalReplacesTheSelection", "", false, {Interval(102.5, 103.5)}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelConnectedPlotterTest, ModelsSelectedRangeBecomesTheSelectionWithOverlapsResolved) {
  open();
  model_.setIntervalWidth(tavri::ms::Quantity(1, tavri::ms::QuantityUnit::DALTON));
  // Widened about 102.1 to 1 Da; the duplicate goes; [104, 104.5] becomes [103.75, 104.75].
  model_.setSelectedRange({Interval(102, 102.2), Interval(102, 102.2), Interval(104, 104.5)});
  expectIntervalsNear(view_.getPlotter()->getSelection()->getIntervals(),
                      {Interval(101.6, 102.6), Interval(103.75, 104.75)}, 1e-9);
  EXPECT_TRUE(action("actionZoom_to_selection")->isEnabled());

  // With a single interval selected the interval editor must show it too, already widened to 1 Da.
  model_.setSelectedRange({Interval(102, 102.2)});
  const Interval shown = view_.getCentroidAndWidthWidget()->getInterval();
  EXPECT_NEAR(shown.lower(), 101.6, 1e-6);
  EXPECT_NEAR(shown.upper(), 102.6, 1e-6);

  // Zoom to selection: the x range becomes the hull, the y range stays.
  action("actionAuto_zoom_y_axis")->setChecked(false);
  view_.getPlotter()->setVisualDataRect(DataRect(100, 0, 10, 10));
  action("actionZoom_to_selection")->trigger();
  // The hull of the one interval from 101.6 to 102.6 starts at 101.6 and is 1 wide. The y part, 0
  // to 10, is the one set before.
  EXPECT_EQ(view_.getPlotter()->getVisualDataRect(), DataRect(101.6f, 0, 1, 10));

  // The interval editor sits in the toolbar right before "Save selection as m/z intervals".
  auto* toolBar = view_.findChild<QToolBar*>(QStringLiteral("toolBar"));
  const auto actions = toolBar->actions();
  const int save = actions.indexOf(action("actionSave_selection_as_m_z_intervals"));
  // Covers both an action that is not in the toolbar, with index -1, and one in first place. Only
  // past this check is the index save - 1 used below valid.
  ASSERT_GT(save, 0);
  EXPECT_EQ(toolBar->widgetForAction(actions[save - 1]), view_.getCentroidAndWidthWidget());
  EXPECT_EQ(view_.getCentroidAndWidthWidget()->maximumWidth(), 250);
  savePicture(view_.grab().toImage(), "ModelConnectedPlotter_view.png");
}

// A project whose m/z interval width is 3.5 mDa, as the project's global settings keep it.
std::shared_ptr<tavri::ms::IStorage> plotterTestMilliDaltonProject(const std::string& file) {
  auto storage = tavri::test::buildProject(file, plotterTestAxis, {{1, 2, 3, 4, 5, 6}});
  tavri::ms::MetaInformation global;
  // Global settings are kept as text. They are written before a model takes the project, so that
  // opening it already finds them.
  global.setValue("IntervalWidth", "3.5");
  global.setValue("IntervalWidthMode", "3");
  storage->setGlobalMetaInformation(global);
  return storage;
}

TEST_F(ModelConnectedPlotterTest, ATypedWidthKeepsItsUnitWhenAProjectOfAnotherUnitOpens) {
  open();
  model_.setIntervalWidth(tavri::ms::Quantity(0.2, tavri::ms::QuantityUnit::DALTON));
  const auto milliDalton = plotterTestMilliDaltonProject(folder_.file("mDa.tvl"));
  auto* centroid = view_.getCentroidAndWidthWidget()->findChild<QAbstractSpinBox*>("centroidBox");
  auto* width = view_.getCentroidAndWidthWidget()->findChild<QAbstractSpinBox*>("widthBox");
  // Mouse clicks and typed keys go to these fields later, so they have to be on screen and have a
  // size.
  ASSERT_TRUE(centroid->isVisible() && centroid->width() > 0 && width->isVisible() && width->width() > 0);
  // The field shows the reach to either side of the centre, half the interval width: 0.2 Da gives
  // 0.100 Da.
  EXPECT_EQ(width->text(), "0.100 Da");

  // An empty field shows half the project's width in the project's unit.
  model_.setStorage(milliDalton);
  ASSERT_EQ(model_.getIntervalWidth(), tavri::ms::Quantity(3.5, tavri::ms::QuantityUnit::MILLI_DALTON));
  EXPECT_EQ(width->text(), "1.750 mDa");
  // Going back to the first project brings its own width back, 0.2 Da, and with it the unit of the
  // field.
  model_.setStorage(storage_);
  EXPECT_EQ(width->text(), "0.100 Da");

  // As the user types them: m/z 102, then a width of 0.25 Da.
  QTest::mouseClick(centroid, Qt::LeftButton);
  centroid->selectAll();
  QTest::keyClicks(centroid, "102");
  QTest::keyClick(centroid, Qt::Key_Return);
  QTest::mouseClick(width, Qt::LeftButton);
  width->selectAll();
  QTest::keyClicks(width, "0.25");
  QTest::keyClick(width, Qt::Key_Return);
  ASSERT_EQ(width->text(), "0.250 Da");
  // The typed 0.25 Da counts to each side of 102, which gives 101.75 to 102.25.
  expectIntervalsNear(view_.getPlotter()->getSelection()->getIntervals(), {Interval(101.75, 102.25)}, 1e-9);

  // The width the user reads stays in dalton, not 250.000 mDa; the selection stays.
  model_.setStorage(milliDalton);
  EXPECT_EQ(width->text(), "0.250 Da");
  expectIntervalsNear(view_.getPlotter()->getSelection()->getIntervals(), {Interval(101.75, 102.25)}, 1e-9);
}

// Decimal comma and thousands dots, as a German user's locale has them.
struct ModelConnectedPlotterCommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

class ModelConnectedPlotterBookmarkSaveTest : public ModelConnectedPlotterTest,
                                              public testing::WithParamInterface<bool> {};

TEST_P(ModelConnectedPlotterBookmarkSaveTest, CanvasHoldsTheVisibleRangeWithPointsAndAPreview) {
  // Both locales are switched before the project opens and stay so until the bookmark is made,
  // since the standard library and Qt each format numbers by their own setting. The locale owns
  // the facet created here and deletes it.
  const std::locale previous = std::locale::global(
      GetParam() ? std::locale(std::locale::classic(), new ModelConnectedPlotterCommaDecimal) : std::locale::classic());
  const QLocale previousQt;
  if (GetParam()) QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  open();
  addSpot({1, 2, 3, 4, 5, 6});
  action("actionAuto_zoom_y_axis")->setChecked(false);
  // Left edge and width are given, so the visible range is 400 to 400 + 500 = 900. It is stored as
  // two numbers separated by a comma, which is why a decimal comma inside the numbers would spoil
  // the text.
  view_.getPlotter()->setVisualDataRect(DataRect(400, 0, 500, 100));

  const auto bookmark = model_.createBookmark(QStringLiteral("Mark"));
  // Restored before the first check that can end the test, so a failure does not carry the changed
  // number format into later tests.
  std::locale::global(previous);
  QLocale::setDefault(previousQt);

  ASSERT_TRUE(bookmark);
  const auto values = bookmark->getInfo().getValues();
  EXPECT_EQ(values.at("Canvas/xVisibleRange"), "400.000000,900.000000");
  EXPECT_EQ(values.at("Canvas/yVisibleRange"), "0.000000,100.000000");
  EXPECT_EQ(values.at("Canvas/CompareMode"), "false");
  EXPECT_EQ(values.at("Canvas/MeanSpectra"), "true");
  EXPECT_EQ(values.at("Canvas/AutozoomY"), "false");
  const auto images = bookmark->getImages();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].type, "PNG");
  const QImage preview = QImage::fromData(reinterpret_cast<const uchar*>(images[0].bytes.data()),
                                          static_cast<int>(images[0].bytes.size()), "PNG");
  EXPECT_EQ(preview.size(), view_.size()) << "the whole view, toolbar included";

  action("actionCopy_screenshot_to_clipboard")->trigger();
  // The clipboard gets the plot alone, whereas the bookmark's preview shows the whole view.
  EXPECT_EQ(QApplication::clipboard()->image().size(), view_.getPlotter()->size());
}

INSTANTIATE_TEST_SUITE_P(Locales, ModelConnectedPlotterBookmarkSaveTest, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "DecimalComma" : "DecimalPoint"); });

// The fields compare and autozoom are the texts stored in the bookmark; the two flags are the
// states expected after restoring it.
struct RestoreCase {
  const char* name;
  const char* compare;
  const char* autozoom;
  bool compareAfter;
  bool autozoomAfter;
};

class ModelConnectedPlotterBookmarkRestoreTest : public ModelConnectedPlotterTest,
                                                 public testing::WithParamInterface<RestoreCase> {};

TEST_P(ModelConnectedPlotterBookmarkRestoreTest, LaterModeWinsAndMissingKeysUncheck) {
  const RestoreCase& c = GetParam();
  open();
  addSpot({1, 2, 3, 4, 5, 6});
  tavri::ms::MetaInformation info;
  // Only the x range is given. It lies far from the spectrum at 100 to 105, so the range checked
  // at the end can come only from the bookmark and not from a fit to the items.
  info.setValue("Canvas/xVisibleRange", "400.000000,900.000000");
  info.setValue("Canvas/CompareMode", c.compare);
  info.setValue("Canvas/AutozoomY", c.autozoom);
  info.setValue("Canvas/MeanSpectra", "true");
  const auto bookmark = storage_->addBookmark(tavri::ms::ObjectName("Saved"), info, tavri::ms::ImageRecord());

  view_.restoreBookmark(bookmark);

  EXPECT_EQ(action("actionCompareSpectra")->isChecked(), c.compareAfter);
  EXPECT_EQ(action("actionAuto_zoom_y_axis")->isChecked(), c.autozoomAfter);
  EXPECT_EQ(view_.getPlotter()->isAutoZoomY(), c.autozoomAfter);
  EXPECT_TRUE(action("actionShow_mean_spectra")->isChecked());
  EXPECT_FALSE(action("actionShowValueIndicator")->isChecked()) << "a missing key unchecks";
  EXPECT_FLOAT_EQ(view_.getPlotter()->getVisualDataRect().left(), 400);
  EXPECT_FLOAT_EQ(view_.getPlotter()->getVisualDataRect().right(), 900);
}

// The two modes exclude each other, so when both are stored the one applied later, auto zoom,
// remains. Auto zoom is on after opening, so the other two cases also show that restoring switches
// it off. Any spelling but the lower-case one counts as not set.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModelConnectedPlotterBookmarkRestoreTest,
    testing::Values(RestoreCase{"BothOnKeepsOnlyAutoZoom", "true", "true", false, true},
                    RestoreCase{"CompareAlone", "true", "false", true, false},
                    RestoreCase{"OnlyLowerCaseTrueChecks", "True", "TRUE", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag written tells whether the file can be created, and svg whether its content must be an
// SVG document.
struct ScreenshotCase {
  const char* name;
  const char* file;
  const char* filter;
  bool written;
  bool svg;
};

class ModelConnectedPlotterScreenshotTest : public ModelConnectedPlotterTest,
                                            public testing::WithParamInterface<ScreenshotCase> {};

TEST_P(ModelConnectedPlotterScreenshotTest, PictureIsWrittenOrTheFailureIsShown) {
  const ScreenshotCase& c = GetParam();
  open();
  addSpot({1, 2, 3, 4, 5, 6});
  const QString file = QString::fromStdString(folder_.file(c.file));
  tavri::test::ScriptedPrompts prompts;
  // The resolution dialog keeps its preset, the view's size; the file dialog gets the name.
  prompts.answerDialog([](QDialog& resolution) { resolution.accept(); });
  prompts.answerFile(file, QString::fromLatin1(c.filter));
  // The answers are used in the order in which the prompts appear: resolution, file name and, only
  // if writing fails, the warning.
  if (!c.written) prompts.answer(QMessageBox::Ok);

  action("actionSave_Screenshot")->trigger();

  // At least two and not exactly two, because the warning after a failed write is recorded as
  // well.
  ASSERT_GE(prompts.asked().size(), 2u);
  EXPECT_EQ(prompts.asked()[0].kind, tavri::test::ScriptedPrompts::Kind::Dialog);
  EXPECT_EQ(prompts.asked()[1].dialogClass, "QFileDialog");
  if (!c.written) {
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Warning");
    EXPECT_EQ(prompts.boxes()[0].text, "Unable to save screenshot:\r\n" + file);
    return;
  }
  EXPECT_TRUE(prompts.boxes().empty());
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  if (c.svg) {
    // Reads on to the root element and checks its name. A raster picture saved under this suffix
    // would not parse as XML and would give no such name.
    QXmlStreamReader reader(&written);
    reader.readNextStartElement();
    EXPECT_EQ(reader.name(), QLatin1String("svg")) << "an SVG document, not a raster picture";
  } else {
    const QImage picture = QImage::fromData(written.readAll());
    savePicture(picture, "ModelConnectedPlotter_screenshot.png");
    EXPECT_EQ(picture.size(), view_.size());
  }
}

// The upper-case suffix must still select the SVG format. In the last case the folder named in the
// path is never created, so writing fails and the warning has to quote the full path.
INSTANTIATE_TEST_SUITE_P(
    Files, ModelConnectedPlotterScreenshotTest,
    testing::Values(ScreenshotCase{"Png", "plot.png", "PNG File (*.png)", true, false},
                    ScreenshotCase{"UpperCaseSvgSuffix", "plot.SVG", "SVG File (*.svg)", true, true},
                    ScreenshotCase{"UnwritableFolder", "missing/plot.png", "PNG File (*.png)", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
