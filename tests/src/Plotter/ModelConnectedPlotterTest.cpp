#include "src/Plotter/ModelConnectedPlotter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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
#include "src/ModelControl/NotificationWidget.h"
#include "src/notificationcenter/NotificationCenter.h"
#include "src/notificationmanager/NotificationManager.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/SamplePositions.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using Vector = SpectrumModel::Vector;
using SpotGel =
    GelViewSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::SpectrumResolutionTreeNodeData>>;
using MeanGel =
    GelViewSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::MeanSpectrumResolutionTreeNodeData>>;

Vector plotterTestVector(const std::vector<double>& values) {
  Vector vector(values.size());
  std::copy(values.begin(), values.end(), vector.begin());
  return vector;
}

const std::vector<double> plotterTestAxis{100, 101, 102, 103, 104, 105};

class ModelConnectedPlotterTest : public testing::Test {
protected:
  void open(const std::string& spectraType = "") {
    storage_ = tavri::test::buildProject(folder_.file("p.tvl"), plotterTestAxis,
                                         {{0, 0, 3, 0, 0, 0}, {2, 4, 6, 8, 10, 12}, {1, 1, 1, 1, 1, 1}});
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

  QAction* action(const char* name) { return view_.findChild<QAction*>(QString::fromLatin1(name)); }

  SpectrumModel* addSpot(const std::vector<double>& intensities) {
    auto* spot = static_cast<SpectrumModel*>(model_.getSpectra().add());
    spot->setSpectrum("Spot", plotterTestVector(plotterTestAxis), plotterTestVector(intensities));
    return spot;
  }

  RegionModel* addRegion() { return static_cast<RegionModel*>(model_.getRegions().add()); }

  static void setMean(RegionModel* region, const std::vector<double>& means) {
    region->getMeanSpectrumModel().setSpectrum("Mean", plotterTestVector(plotterTestAxis), plotterTestVector(means),
                                               plotterTestVector(std::vector<double>(means.size(), 1.0)));
  }
  static void setSkyline(RegionModel* region, const std::vector<double>& values) {
    region->getSkylineModel().setSpectrum("Skyline", plotterTestVector(plotterTestAxis), plotterTestVector(values));
  }

  int drawModeOf(QObject* model) const {
    PlotItem* curve = view_.getCurveItem(model);
    if (auto* spectrum = dynamic_cast<Spectrum*>(curve)) return spectrum->drawMode;
    if (auto* mean = dynamic_cast<MeanSpectrum*>(curve)) return mean->drawMode;
    return -1;
  }

  int gelRowOf(QObject* model) const {
    PlotItem* gel = view_.getGelItem(model);
    if (auto* spot = dynamic_cast<SpotGel*>(gel)) return spot->row;
    if (auto* mean = dynamic_cast<MeanGel*>(gel)) return mean->row;
    return -1;
  }

  QString svgOfView() {
    const QString file = QString::fromStdString(folder_.file("view.svg"));
    EXPECT_TRUE(view_.getPlotter()->saveSvg(file, 640, 300));
    QFile svg(file);
    EXPECT_TRUE(svg.open(QIODevice::ReadOnly));
    return QString::fromUtf8(svg.readAll());
  }

  static QString savePicture(const QImage& image, const QString& name) {
    const QString folder = QStringLiteral(TAVRI_PLOTTER_TEST_OUTPUT_DIR);
    QDir().mkpath(folder);
    const QString file = folder + "/" + name;
    image.save(file);
    return file;
  }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<tavri::ms::IStorage> storage_;
  ModelConnectedPlotter view_;
};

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
  for (const char* title : {"Absolute Intensity", "Relative Intensity", "Gel View Row"}) {
    EXPECT_EQ(svg.contains(QLatin1String(title)), std::string(title) == GetParam().title) << title;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ModelConnectedPlotterYTitleTest,
                         testing::Values(YTitleCase{false, false, "Absolute Intensity"},
                                         YTitleCase{false, true, "Relative Intensity"},
                                         YTitleCase{true, false, "Gel View Row"},
                                         YTitleCase{true, true, "Gel View Row"}));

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
  auto* center = new NotificationCenter(&window);
  NotificationManager::instance().registerCenter(center);
  open();
  const auto texts = [center] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList result;
    for (auto* widget : center->getNotifications()) result << widget->findChild<QLabel*>("textLabel")->text();
    return result;
  };
  action("actionShow_skyline_spectra")->setChecked(true);
  action("actionShow_mean_spectra")->setChecked(false);
  EXPECT_TRUE(texts().isEmpty());
  action("actionShow_skyline_spectra")->setChecked(false);
  EXPECT_THAT(texts(), testing::ElementsAre("The spectrum view will not show anything region related now."));
  action("actionShow_skyline_spectra")->setChecked(true);
  action("actionShow_skyline_spectra")->setChecked(false);
  EXPECT_THAT(texts(), testing::ElementsAre("The spectrum view will not show anything region related now."));
  EXPECT_FALSE(action("actionShow_standard_deviation")->isEnabled());
}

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
  model_.setIntervalWidth(tavri::ms::Quantity(5, tavri::ms::QuantityUnit::DALTON));
  EXPECT_EQ(drawModeOf(spot), Spectrum::Sticks);
  EXPECT_EQ(drawModeOf(&region->getMeanSpectrumModel()), Spectrum::Sticks | Spectrum::Line);
  EXPECT_EQ(drawModeOf(&region->getSkylineModel()), Spectrum::Sticks | Spectrum::Line);
}

TEST_F(ModelConnectedPlotterTest, HypothesisTestRangeDrawsSticksWithThresholdAndBaseLines) {
  open();
  model_.setIntervalWidth(tavri::ms::Quantity(5, tavri::ms::QuantityUnit::DALTON));
  auto positions = storage_->addSamplePositions(tavri::ms::ObjectName("Axis"), {100, 101, 102, 103});
  auto test = storage_->addHypothesisTestMzRange(*positions, {0.01, 0.04, 0.03, 0.5},
                                                 tavri::ms::ObjectName("T-Test"), 0.05);
  model_.getMzRangeModel().setMzRange(std::dynamic_pointer_cast<tavri::ms::MzRange>(test));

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
  const int x = area.left() + area.width() / 2;
  const auto alphaAt = [&](int row) {
    const int y = area.bottom() - area.height() * (2 * row + 1) / 6;
    return 255 - QColor(image.pixel(x, y)).red();
  };
  EXPECT_GT(alphaAt(0), 240);
  EXPECT_LT(alphaAt(1), 10);
  EXPECT_GT(alphaAt(2), 60);
  EXPECT_LT(alphaAt(2), 200);
}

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
  QObject watchers;
  std::function<void(QObject*)> watch = [&](QObject* model) {
    QObject::connect(view_.getCurveItem(model), &QObject::destroyed, &watchers, [&, model] {
      ++rebuilds;
      QMetaObject::invokeMethod(&watchers, [&watch, model] { watch(model); }, Qt::QueuedConnection);
    });
  };
  for (RegionModel* region : regions) watch(&region->getMeanSpectrumModel());
  QStringList labels;
  QMetaObject::invokeMethod(
      &view_,
      [&] {
        if (auto* dialog = view_.findChild<ProgressReportDialog*>()) labels << dialog->labelText();
      },
      Qt::QueuedConnection);
  model_.getRegions().endBulkChange();
  QCoreApplication::sendPostedEvents();

  EXPECT_THAT(labels, testing::ElementsAre("Preparing spectra"));
  EXPECT_EQ(rebuilds, 21);
  EXPECT_EQ(view_.findChild<ProgressReportDialog*>(), nullptr);
}

TEST_F(ModelConnectedPlotterTest, RegionRemovedWhileTheBulkEndRunsIsSkipped) {
  open();
  std::vector<RegionModel*> regions;
  for (int i = 0; i < 3; ++i) regions.push_back(addRegion());
  model_.getRegions().beginBulkChange();
  for (RegionModel* region : regions) {
    setMean(region, {1, 2, 3, 2, 1, 0});
    setSkyline(region, {2, 3, 4, 3, 2, 1});
  }
  QPointer<RegionModel> doomed = regions[2];
  QMetaObject::invokeMethod(
      &view_, [&] { model_.getRegions().remove(doomed.data()); }, Qt::QueuedConnection);
  model_.getRegions().endBulkChange();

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
  addSpot({0, 0, 0, 0, 0, 0});
  image->setMzRange({MzImageModel::Interval(101.4, 101.6)});
  view_.getPlotter()->fitToItems();
  const QImage picture = view_.getPlotter()->renderImage(640, 300);
  savePicture(picture, "ModelConnectedPlotter_mzImage.png");

  const QImage map = image->getColorMapModel()->createPixmap(2, 1).toImage();
  const QColor low(map.pixel(0, 0));
  const QColor high(map.pixel(1, 0));
  const auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  const QRect area = view_.getPlotter()->getPlotArea();
  const DataRect visible = view_.getPlotter()->getVisualDataRect();
  const int x = area.left() + static_cast<int>((101.5 - visible.left()) / visible.width() * area.width());
  const QColor bottom(picture.pixel(x, area.bottom() - 2));
  const QColor top(picture.pixel(x, area.top() + 2));
  EXPECT_NE(bottom, QColor(Qt::white));
  EXPECT_LT(distance(bottom, low), distance(bottom, high));
  EXPECT_LT(distance(top, high), distance(top, low));
  const int outside = area.left() + static_cast<int>((104.5 - visible.left()) / visible.width() * area.width());
  EXPECT_EQ(picture.pixel(outside, area.top() + 2), QColor(Qt::white).rgb());

  image->setMzRange({});
  EXPECT_EQ(view_.getPlotter()->renderImage(640, 300).pixel(x, area.bottom() - 2), QColor(Qt::white).rgb());
}

TEST_F(ModelConnectedPlotterTest, SpotCurveIsDrawnWithTheModelsColour) {
  open();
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
      if (c.red() > 150 && c.green() < 80 && c.blue() < 80) ++redPixels;
    }
  }
  EXPECT_GT(redPixels, 100);
  EXPECT_EQ(view_.getPlotter()->objectName(), "plotter");
}

}  // namespace
