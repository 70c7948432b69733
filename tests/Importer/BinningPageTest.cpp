/*
 * Checks the wizard page that derives one common mass axis from the axes of the sources and lets
 * the user replace it with a custom one. The tests add in-memory sources with hand-made axis
 * descriptions, show the page in a QWizard, change its widgets and read the outcome from the model
 * shared with the page. In the range plot the sources and the common axis are bars on
 * whole-numbered rows, so the expected view rectangles follow from the number of rows. Sources go
 * in before show(), and several tests depend on the order of their edits, because the number of
 * points remembers earlier changes.
 */
#include "Importer/BinningPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTest>
#include <QWizard>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Plotter/Plotter.h"
#include "tavri/ms/algorithms/MassAxisType.h"
#include "tests/Importer/ImporterTestSources.h"
#include "tests/support/gui/CutTexts.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/importproject/AxisSource.h"

namespace {

using tavri::ms::importproject::test::AxisSource;
using tavri::ms::importproject::test::axisDefinition;

// A source of one spectrum on n values from first to last whose axis is described as of the type.
std::unique_ptr<AxisSource> binningSource(const std::string& name, double first, double last, std::uint64_t n,
                                          int type = tavri::ms::algorithms::CONSTANT) {
  // Both ends belong to the axis, so 101 values from 100 to 200 lie exactly 1 apart. Many expected
  // numbers below rest on that step.
  auto source = std::make_unique<AxisSource>(tavri::test::evenAxis(first, last, n), true,
                                             axisDefinition(first, last, n, type));
  source->setName(name);
  return source;
}

class BinningPageTest : public testing::Test {
protected:
  BinningPageTest() : model_(std::make_shared<ImporterModel>()) { model_->setProjectType(0); }

  // Call this after the sources are added: showing the wizard initialises its only page from what
  // the model holds at that moment.
  void show() {
    page_ = new BinningPage(model_, &wizard_);
    wizard_.setPage(2, page_);
    wizard_.resize(1000, 700);
    wizard_.show();
  }

  template <class T>
  T* child(const char* name) const {
    return page_->findChild<T*>(name);
  }
  // isHidden() tells whether the widget itself was hidden, whether or not its window is already on
  // screen; isVisible() would also depend on the parents.
  bool warnsOfSamplingRates() const { return !child<QWidget>("resolutionWarningWidget")->isHidden(); }
  // Rows are at whole y values. top() is the smaller y and bottom() the larger one, so the last
  // row in view is bottom() - 0.5.
  DataRect rangeView() const { return child<Plotter>("plotter")->getVisualDataRect(); }
  std::uint64_t points() const { return model_->getMassAxisDefinition().getDataPoints(); }

  std::shared_ptr<ImporterModel> model_;
  QWizard wizard_;
  BinningPage* page_ = nullptr;
};

TEST_F(BinningPageTest, OneSourceGivesTheCommonAxisOfThatSourceAndDrawsBothBars) {
  model_->addSource(binningSource("one", 100, 200, 101));
  show();
  EXPECT_EQ(page_->title(), "Mass range settings");
  EXPECT_FALSE(warnsOfSamplingRates());
  EXPECT_TRUE(child<QWidget>("disjointAxesWarningWidget")->isHidden());
  EXPECT_TRUE(child<QCheckBox>("autoAxisCheckBox")->isChecked());
  EXPECT_FALSE(child<QWidget>("customAxisWidget")->isEnabled());
  EXPECT_EQ(model_->getMassAxisDefinition().getMinMz(), 100);
  EXPECT_EQ(model_->getMassAxisDefinition().getMaxMz(), 200);
  // With a single source the common axis is that source's axis, with its bounds and number of
  // points unchanged.
  EXPECT_EQ(points(), 101u);
  EXPECT_EQ(child<QSpinBox>("numberOfDatapointsBox")->value(), 101);
  EXPECT_EQ(child<QDoubleSpinBox>("minMzSelector")->value(), 100);
  EXPECT_EQ(child<QDoubleSpinBox>("maxMzSelector")->value(), 200);
  EXPECT_EQ(child<QComboBox>("axisTypeComboBox")->currentText(), "DAT");
  // Two rows (the source's and the common bar) in a window of ten rows ending at row 2.
  EXPECT_FLOAT_EQ(rangeView().top(), -8.5F);
  // Row 2 plus half a row is 2.5, and the window is 11 high, so it begins at 2.5 - 11 = -8.5. The
  // rows below 1 are just empty space.
  EXPECT_FLOAT_EQ(rangeView().bottom(), 2.5F);
  EXPECT_FLOAT_EQ(rangeView().left(), 95.0F);  // 100 to 200 widened by 5 % on each side
  EXPECT_FLOAT_EQ(rangeView().right(), 205.0F);
  EXPECT_TRUE(page_->validatePage());

  // Look where the user looks: the bars in the range plot, blue for the source, red for the common axis.
  const QImage picture = page_->grab().toImage();
  // Saving an image does not create missing folders, so the folder is made first.
  QDir().mkpath(TAVRI_IMPORTER_SCREENSHOT_DIR);
  picture.save(QString(TAVRI_IMPORTER_SCREENSHOT_DIR) + "/BinningPage.png");
  auto* plot = child<Plotter>("plotter");
  const QImage plotPicture = plot->grab().toImage();
  int sourceBar = 0;
  int commonBar = 0;
  for (int y = 0; y < plotPicture.height(); ++y) {
    for (int x = 0; x < plotPicture.width(); ++x) {
      // Masking drops the alpha byte, so that a pixel can be compared with a plain RGB number.
      // Only exact matches count: the flat inside of a bar does, blended edges do not.
      const QRgb pixel = plotPicture.pixel(x, y) & 0xffffff;
      sourceBar += pixel == 0x2484c6;
      commonBar += pixel == 0xff8888;
    }
  }
  EXPECT_GT(sourceBar, 100);
  EXPECT_GT(commonBar, 100);
}

// The first source has 100 points, so the allowed difference is 10. 89 and 111 are off by 11 and
// warn; 95 and 105 are off by 5 and do not.
struct BinningRateCase {
  const char* name;
  std::uint64_t secondPoints;
  bool warns;
};

class BinningPageRates : public BinningPageTest, public testing::WithParamInterface<BinningRateCase> {};

// A source whose described axis is set after it was made: sources are ordered by their
// addresses, so the first one is known only once both exist.
class BinningLateAxisSource : public tavri::ms::importer::test::MemorySource {
public:
  BinningLateAxisSource()
      : MemorySource({{0, tavri::ms::importer::ImportedSpectrum(tavri::test::evenAxis(100, 200, 100),
                                                                std::vector<float>(100, 1.0F), "Spectrum", 0, 0, 0)}}) {
    withRegionOfAll();
  }
  // Returns whatever axis holds at the time of the call, so the test has to fill it before the
  // model or the page asks. The spectrum keeps its 100 values; only the description varies.
  tavri::ms::importer::SourceMassAxis getMassAxisDefinition() const override { return axis; }
  tavri::ms::importer::SourceMassAxis axis;
};

TEST_P(BinningPageRates, ASecondSourceIsComparedWithTenPercentOfTheFirst) {
  auto one = std::make_unique<BinningLateAxisSource>();
  auto two = std::make_unique<BinningLateAxisSource>();
  // std::less gives a consistent order even for pointers to unrelated objects, which a plain <
  // does not promise.
  auto* first = std::min(one.get(), two.get(), std::less<BinningLateAxisSource*>());
  auto* second = first == one.get() ? two.get() : one.get();
  first->axis = axisDefinition(100, 200, 100, tavri::ms::algorithms::CONSTANT);
  second->axis = axisDefinition(100, 200, GetParam().secondPoints, tavri::ms::algorithms::CONSTANT);
  // Moving the unique_ptr leaves the object at its address, so first and second still point to the
  // sources once they are handed over.
  model_->addSource(std::move(one));
  model_->addSource(std::move(two));
  // Confirms that the model really orders its sources by address; otherwise the 10 % would be
  // taken from the wrong one.
  ASSERT_EQ(*model_->getSourceIds().begin(), first);
  show();
  EXPECT_EQ(warnsOfSamplingRates(), GetParam().warns);
  // The common axis takes the smaller number of points: 89 for the 89 case, but 100 for the 111
  // case.
  EXPECT_EQ(points(), std::min<std::uint64_t>(100, GetParam().secondPoints));
}

INSTANTIATE_TEST_SUITE_P(BinningPage, BinningPageRates,
                         testing::Values(BinningRateCase{"fewer89", 89, true}, BinningRateCase{"more111", 111, true},
                                         BinningRateCase{"fewer95", 95, false},
                                         BinningRateCase{"more105", 105, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BinningPageTest, TwelveSourcesScrollTenRowsAtATime) {
  for (int i = 0; i < 12; ++i) model_->addSource(binningSource("s" + std::to_string(i), 100, 200, 101));
  show();
  auto* bar = child<QScrollBar>("verticalScrollBar");
  EXPECT_EQ(bar->minimum(), 0);
  // Twelve sources and the common bar make 13 rows; ten fit, so 3 steps are left to scroll.
  EXPECT_EQ(bar->maximum(), 3);
  EXPECT_EQ(bar->value(), 0);
  // Scroll value 0 shows the highest rows: 13 + 0.5 = 13.5 down to 13.5 - 11 = 2.5.
  EXPECT_FLOAT_EQ(rangeView().top(), 2.5F);
  EXPECT_FLOAT_EQ(rangeView().bottom(), 13.5F);

  // Imitates a drag with press, move and release. Three steps shift the window by three rows, from
  // 2.5 and 13.5 to -0.5 and 10.5.
  bar->setSliderDown(true);
  bar->setSliderPosition(3);
  bar->setSliderDown(false);
  EXPECT_FLOAT_EQ(rangeView().top(), -0.5F);
  EXPECT_FLOAT_EQ(rangeView().bottom(), 10.5F);
}

TEST_F(BinningPageTest, NarrowingLowersThePointsWideningKeepsThemUntilReset) {
  model_->addSource(binningSource("one", 100, 200, 101));
  model_->addSource(binningSource("two", 100, 200, 101));
  show();
  // Leaving auto opens the custom fields, which start from the common axis of 100 to 200 with 101
  // points.
  child<QCheckBox>("autoAxisCheckBox")->setChecked(false);
  EXPECT_TRUE(child<QWidget>("customAxisWidget")->isEnabled());
  EXPECT_NE(model_->getStorageSettings().getRebinningType(), tavri::ms::importproject::RebinningType::Auto);

  auto* minimum = child<QDoubleSpinBox>("minMzSelector");
  // Raising the minimum keeps the spacing of 1, so the points fall from 101 to 51. The point
  // field's maximum falls with them, and the upper bound can no longer go below 150.
  minimum->setValue(150);
  EXPECT_EQ(model_->getMassAxisDefinition().getMinMz(), 150);
  EXPECT_EQ(points(), 51u);  // 150, 151, ..., 200
  EXPECT_EQ(child<QSpinBox>("numberOfDatapointsBox")->maximum(), 51);
  EXPECT_EQ(child<QDoubleSpinBox>("maxMzSelector")->minimum(), 150);

  minimum->setValue(100);
  EXPECT_EQ(points(), 51u) << "widening keeps the lower number";

  // Reset computes the points afresh for the range now set, 100 to 200, and so lifts the limit of
  // 51. Without it the 80 entered next would be above the field's maximum.
  child<QPushButton>("resetNumberOfDatapointsButton")->click();
  EXPECT_EQ(points(), 101u);
  EXPECT_EQ(child<QSpinBox>("numberOfDatapointsBox")->value(), 101);

  child<QSpinBox>("numberOfDatapointsBox")->setValue(80);
  EXPECT_EQ(points(), 80u);
  child<QComboBox>("axisTypeComboBox")->setCurrentIndex(1);
  EXPECT_EQ(model_->getMassAxisDefinition().getType(), tavri::ms::algorithms::LINEAR);
  EXPECT_EQ(points(), 80u) << "the type does not change the points";

  // Going back to auto discards the manual choices, both the 80 points and the linear type, in
  // favour of the common axis.
  child<QCheckBox>("autoAxisCheckBox")->setChecked(true);
  EXPECT_EQ(model_->getStorageSettings().getRebinningType(), tavri::ms::importproject::RebinningType::Auto);
  EXPECT_EQ(points(), 101u);
  EXPECT_EQ(model_->getMassAxisDefinition().getType(), tavri::ms::algorithms::CONSTANT);
}

TEST_F(BinningPageTest, ReturningAfterClearingAutoChecksItAgain) {
  model_->addSource(binningSource("one", 100, 200, 101));
  show();
  child<QCheckBox>("autoAxisCheckBox")->setChecked(false);
  // Called directly, as the wizard does when the user arrives at the page again with Next.
  page_->initializePage();
  EXPECT_TRUE(child<QCheckBox>("autoAxisCheckBox")->isChecked());
  EXPECT_EQ(model_->getStorageSettings().getRebinningType(), tavri::ms::importproject::RebinningType::Auto);
}

TEST_F(BinningPageTest, PeakListsSkipTheBaselinePageWithoutBaselineRemoval) {
  model_->addSource(binningSource("one", 100, 200, 101));
  show();
  // Set to a real algorithm first, so that the change to None further down can be seen.
  model_->getBaselineRemoval().setType(tavri::ms::importproject::BaselineRemovalType::Convolution);
  EXPECT_EQ(page_->nextId(), 3);
  EXPECT_EQ(model_->getBaselineRemoval().getType(), tavri::ms::importproject::BaselineRemovalType::Convolution);
  model_->spectraKind = 0;
  // nextId() is more than a query: when it skips page 3 it also sets the baseline removal to None,
  // so that no algorithm stays active which the user never got to see.
  EXPECT_EQ(page_->nextId(), 4);
  EXPECT_EQ(model_->getBaselineRemoval().getType(), tavri::ms::importproject::BaselineRemovalType::None);
}

TEST_F(BinningPageTest, AMaximumBelowTheMinimumIsAnEmptyCommonAxis) {
  model_->addSource(binningSource("one", 100, 200, 101));
  show();
  {
    // The minimum follows a lower maximum through its own signal: hold it to leave the bar inverted.
    const QSignalBlocker block(child<QDoubleSpinBox>("minMzSelector"));
    // The slot is called by name with 50, below the minimum of 100. The assertion catches a
    // renamed slot or changed argument type, for which invokeMethod() returns false.
    ASSERT_TRUE(QMetaObject::invokeMethod(page_, "on_maxMzSelector_valueChanged", Q_ARG(double, 50.0)));
  }
  tavri::test::ScriptedPrompts prompts;
  // validatePage() opens the box itself and waits for it, so the answer must be ready beforehand.
  prompts.answer(QMessageBox::Ok);
  EXPECT_FALSE(page_->validatePage());
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "Empty common mass axis");
}

TEST_F(BinningPageTest, DisjointSourcesWarnAndBlockNextSilently) {
  model_->addSource(binningSource("low", 100, 200, 101));
  model_->addSource(binningSource("high", 300, 400, 101));
  show();
  EXPECT_FALSE(child<QWidget>("disjointAxesWarningWidget")->isHidden());
  // Ranges without overlap have no common axis for auto to use, so the check box cannot be
  // operated.
  EXPECT_FALSE(child<QCheckBox>("autoAxisCheckBox")->isEnabled());
  // No answer is queued: the warning is already visible on the page, so Next is refused without a
  // message box.
  tavri::test::ScriptedPrompts prompts;
  EXPECT_FALSE(page_->validatePage());
  EXPECT_TRUE(prompts.boxes().empty());
  // Two source rows and no common bar: the window ends at row 2.
  EXPECT_FLOAT_EQ(rangeView().bottom(), 2.5F);
}

TEST_F(BinningPageTest, AConstantBinWidthIsShownInAWindowOfOneHundredth) {
  model_->addSource(binningSource("one", 100, 200, 101));
  show();
  const DataRect widths = child<Plotter>("binWidthPlotter")->getVisualDataRect();
  // A constant width would be a flat line of no height, so the view gets a fixed height of 0.01
  // about the value 1, from 0.995 to 1.005.
  EXPECT_NEAR(widths.height(), 0.01, 1e-6);
  EXPECT_NEAR(widths.top() + widths.height() / 2, 1.0, 1e-5);  // the bin width of 100 to 200 in 101 values
}

// The ranges run from three-digit to five-digit bounds, since longer numbers need wider fields;
// each row uses another axis type to vary the combo box text as well.
struct BinningTextCase {
  const char* name;
  double first;
  double last;
  int type;
};

class BinningPageTexts : public BinningPageTest, public testing::WithParamInterface<BinningTextCase> {};

// The axis row shows its bounds and the axis type whole, whatever the range's magnitude.
TEST_P(BinningPageTexts, TheAxisRowShowsItsTextsWhole) {
  model_->addSource(binningSource("one", GetParam().first, GetParam().last, 1001, GetParam().type));
  show();
  // Widgets get their final sizes only once the window is laid out and shown, and whether a text
  // is cut depends on those sizes.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard_));
  auto* row = child<QWidget>("customAxisWidget");
  // Makes sure the row really is on screen, so that an empty list of cut texts is not owed to a
  // hidden row.
  ASSERT_TRUE(row->isVisible() && row->height() > 0);
  EXPECT_THAT(tavri::test::cutTexts(&wizard_), testing::IsEmpty());
  // The number fields show what the page set, suffix included.
  EXPECT_EQ(child<QDoubleSpinBox>("maxMzSelector")->value(), GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(
    BinningPage, BinningPageTexts,
    testing::Values(BinningTextCase{"hundreds", 100, 500, tavri::ms::algorithms::CONSTANT},
                    BinningTextCase{"thousand", 100, 1000, tavri::ms::algorithms::LINEAR},
                    BinningTextCase{"tensOfThousands", 1000, 20000, tavri::ms::algorithms::SQUARE}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
