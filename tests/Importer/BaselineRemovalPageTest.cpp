/*
 * Runs a real BaselineRemovalPage inside a QWizard and checks both what its widgets show and what
 * reaches the ImporterModel it shares with the test. A test fills the model with in-memory
 * sources, brings the page up, mostly through show(), and then finds the widgets by object name
 * with child(). The axis type a source describes, not its values, decides which algorithm the page
 * starts with. The previews are judged by the plot's visible data rectangle or by counting
 * coloured pixels in a rendered image. Sources must be added and message box answers queued before
 * the page is shown, because showing it already computes the preview.
 */
#include "Importer/BaselineRemovalPage.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWizard>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Plotter/Plotter.h"
#include "Plotter/SelectionItem.h"
#include "tavri/ms/algorithms/MassAxisType.h"
#include "tests/Importer/ImporterTestSources.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/importproject/AxisSource.h"

namespace {

using tavri::ms::importproject::BaselineRemovalType;
using tavri::ms::importproject::test::AxisSource;
using tavri::ms::importproject::test::axisDefinition;

// One spectrum of n values from 100 to 1000 described as an axis of the type: a peak on a
// sloping baseline, so the preview has something to remove.
std::unique_ptr<AxisSource> baselineSource(std::uint64_t n, int type) {
  // The type goes only into the described axis; the values come from evenAxis whatever the type. A
  // test can so switch the algorithm the page picks without changing the data.
  auto source = std::make_unique<AxisSource>(tavri::test::evenAxis(100, 1000, n), true,
                                             axisDefinition(100, 1000, n, type));
  // The name depends on the number of values alone, so two sources of 5000 values are both called
  // "s5000" and have to be told apart by index.
  source->setName("s" + std::to_string(n));
  return source;
}

// A peak at 550 on a sloping baseline, on 5000 values of an axis described as linear.
class BaselinePeakSource : public tavri::ms::importer::test::MemorySource {
public:
  BaselinePeakSource() : MemorySource({{0, spectrum()}}) { withRegionOfAll(); }
  // The linear description makes the page start with Convolution, so a baseline is drawn without
  // any choice made in the test.
  tavri::ms::importer::SourceMassAxis getMassAxisDefinition() const override {
    return axisDefinition(100, 1000, 5000, tavri::ms::algorithms::LINEAR);
  }

private:
  // Static because it is called for the base class argument, before the object itself exists.
  static tavri::ms::importer::ImportedSpectrum spectrum() {
    const auto mz = tavri::test::evenAxis(100, 1000, 5000);
    std::vector<float> intensities(mz.size());
    for (std::size_t i = 0; i < mz.size(); ++i) {
      const double peak = (mz[i] - 550) / 5;
      // At 550 the baseline is 10 + 0.02 * 450 = 19 and the peak adds 50, giving 69. At 560 the
      // exponent is -4 and the peak adds less than 1, so nearly all of the axis is plain baseline,
      // rising from 10 at 100 to 28 at 1000.
      intensities[i] = static_cast<float>(10 + 0.02 * (mz[i] - 100) + 50 * std::exp(-peak * peak));
    }
    return tavri::ms::importer::ImportedSpectrum(mz, intensities, "Spectrum", 0, 0, 0);
  }
};

// Pixels of a pure hue, whatever the line's smoothing: red 0xff0000, blue 0x0000ff.
int baselineCountColour(const QImage& picture, QRgb colour) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      // The strong channel must pass 180 and both others stay below 90, which leaves out white,
      // greys and pale edge pixels. Red blended half with white is about (255, 128, 128) and is
      // not counted.
      const bool red = pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90;
      const bool blue = pixel.blue() > 180 && pixel.red() < 90 && pixel.green() < 90;
      // The colour is compared as a plain number without alpha, and whatever is not 0xff0000
      // counts blue. Pass 0xff0000, not 0xffff0000, to count red.
      count += colour == 0xff0000 ? red : blue;
    }
  }
  return count;
}

// The page is a child of wizard_, which deletes it; page_ is only a pointer for lookups. The model
// is held by a shared pointer, so a test can change a widget and read the effect from model_
// directly.
class BaselineRemovalPageTest : public testing::Test {
protected:
  BaselineRemovalPageTest() : model_(std::make_shared<ImporterModel>()) { model_->setProjectType(0); }

  void show() {
    // Derives the common axis from the sources already in the model, so addSource() has to come
    // before show(). AnAxisOfOneValueShowsNoPreview leaves this step out and builds the page
    // itself, to keep the axis it has set by hand.
    model_->updateCommonMassAxis();
    page_ = new BaselineRemovalPage(model_, &wizard_);
    // As the wizard's only page it is also the start page, so showing the wizard makes it call the
    // page's initializePage().
    wizard_.setPage(3, page_);
    wizard_.resize(900, 700);
    wizard_.show();
  }

  template <class T>
  T* child(const char* name) const {
    // findChild() gives null when no child has both this name and this type, and the callers use
    // the result unchecked. A widget renamed in the form therefore has to be renamed here too.
    return page_->findChild<T*>(name);
  }
  QSlider* slider() const { return child<QSlider>("peakWidthSlider"); }
  QString algorithm() const { return child<QComboBox>("baselineRemovalComboBox")->currentText(); }

  std::shared_ptr<ImporterModel> model_;
  QWizard wizard_;
  BaselineRemovalPage* page_ = nullptr;
};

// One row of expected start values. The points matter only to the Convolution rows: 5000 / 50
// gives a maximum of 100, while 20000 / 50 = 400 is capped at 200.
struct BaselineDefaultCase {
  const char* name;
  std::uint64_t points;
  int axisType;
  const char* algorithm;
  int minimum;
  int maximum;
  int value;
};

class BaselineRemovalDefaults : public BaselineRemovalPageTest,
                                public testing::WithParamInterface<BaselineDefaultCase> {};

TEST_P(BaselineRemovalDefaults, TheAxisTypeChoosesTheAlgorithmAndItsWidthRange) {
  const auto& c = GetParam();
  model_->addSource(baselineSource(c.points, c.axisType));
  // No control is touched after this, so the values below are the page's own choice for the axis
  // type.
  show();
  EXPECT_EQ(algorithm(), c.algorithm);
  EXPECT_EQ(slider()->minimum(), c.minimum);
  EXPECT_EQ(slider()->maximum(), c.maximum);
  EXPECT_EQ(slider()->value(), c.value);
  EXPECT_EQ(child<QSpinBox>("widthSpinBox")->value(), c.value);
  // With "None" the slider and the lower plot are disabled, yet the slider still holds the form's
  // value of 200.
  const bool active = std::string(c.algorithm) != "None";
  EXPECT_EQ(slider()->isEnabled(), active);
  EXPECT_EQ(child<Plotter>("baselinePlotter")->isEnabled(), active);
  EXPECT_EQ(model_->getBaselineRemoval().getType(),
            active ? BaselineRemovalType::Convolution : BaselineRemovalType::None);
  const auto& parameters = *model_->getBaselineRemoval().getParameters();
  // One slider value feeds two parameters, sigma as a double and filtersize as an int. They are
  // filled for "None" as well, with 200. The 20 iterations are the same in every row and do not
  // follow the slider.
  EXPECT_EQ(parameters.getDouble("sigma"), static_cast<double>(c.value));
  EXPECT_EQ(parameters.getInt("filtersize"), c.value);
  EXPECT_EQ(parameters.getInt("iterations"), 20);
}

// Convolution: 1 to min(points / 50, 200), 20. The other types keep the form's 1 to 1000, 200.
INSTANTIATE_TEST_SUITE_P(
    BaselineRemovalPage, BaselineRemovalDefaults,
    testing::Values(BaselineDefaultCase{"linear5000", 5000, tavri::ms::algorithms::LINEAR, "Convolution", 1, 100, 20},
                    BaselineDefaultCase{"linear20000", 20000, tavri::ms::algorithms::LINEAR, "Convolution", 1, 200, 20},
                    BaselineDefaultCase{"constant", 5000, tavri::ms::algorithms::CONSTANT, "None", 1, 1000, 200},
                    BaselineDefaultCase{"square", 5000, tavri::ms::algorithms::SQUARE, "None", 1, 1000, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BaselineRemovalPageTest, TopHatOnThreeHundredPointsIsLimitedToOneHundred) {
  model_->addSource(baselineSource(300, tavri::ms::algorithms::LINEAR));
  show();
  // Choosing by text changes the combo box as a user would, so the page's handler runs: it
  // replaces the slider's range and writes type and width to the model.
  child<QComboBox>("baselineRemovalComboBox")->setCurrentText("Top Hat");
  EXPECT_EQ(model_->getBaselineRemoval().getType(), BaselineRemovalType::TopHat);
  EXPECT_EQ(slider()->minimum(), 5);
  EXPECT_EQ(slider()->maximum(), 100);
  EXPECT_EQ(slider()->value(), 100);
  EXPECT_EQ(model_->getBaselineRemoval().getParameters()->getInt("filtersize"), 100);

  // Slider and spin box are tied in both directions: 40 set on the slider reaches the box and the
  // model, and 60 set in the box moves the slider.
  slider()->setValue(40);
  EXPECT_EQ(child<QSpinBox>("widthSpinBox")->value(), 40);
  EXPECT_EQ(model_->getBaselineRemoval().getParameters()->getInt("filtersize"), 40);
  child<QSpinBox>("widthSpinBox")->setValue(60);
  EXPECT_EQ(slider()->value(), 60);
  // Reset goes back to 100, the width Top Hat started with on this source, not to the 40 used
  // before.
  child<QPushButton>("resetButton")->click();
  EXPECT_EQ(slider()->value(), 100);
}

TEST_F(BaselineRemovalPageTest, NineSpectraShowTheMiddleOneAndTheFirstIsReachable) {
  // Intensities 1 + index: the upper plot's top tells the spectrum shown.
  model_->addSource(tavri::test::memorySource("nine", tavri::test::evenAxis(100, 200, 50), 9));
  show();
  auto* spin = child<QSpinBox>("spectrumSpinBox");
  EXPECT_TRUE(spin->isEnabled());
  EXPECT_EQ(spin->minimum(), 0);
  EXPECT_EQ(spin->maximum(), 8);
  // Nine spectra have the indices 0 to 8, and the middle one is 8 / 2 = 4.
  EXPECT_EQ(spin->value(), 4);
  EXPECT_EQ(spin->suffix(), " (Spectrum)");
  // bottom() is the larger y value and top() the smaller one. Index 4 has the intensity 5, so the
  // view runs from 0 to 5; index 0 below gives 1.
  EXPECT_FLOAT_EQ(child<Plotter>("originalPlotter")->getVisualDataRect().bottom(), 5.0F);
  EXPECT_FLOAT_EQ(child<Plotter>("originalPlotter")->getVisualDataRect().top(), 0.0F);
  spin->setValue(0);
  EXPECT_FLOAT_EQ(child<Plotter>("originalPlotter")->getVisualDataRect().bottom(), 1.0F);
}

TEST_F(BaselineRemovalPageTest, ChangingTheSourceResetsThePeakWidth) {
  model_->addSource(baselineSource(5000, tavri::ms::algorithms::LINEAR));
  model_->addSource(baselineSource(5000, tavri::ms::algorithms::LINEAR));
  show();
  // 70 lies inside the range 1 to 100 and differs from the default 20. Both sources have 5000
  // points and hence the same range, so only a real reset, not clamping, can bring back 20.
  slider()->setValue(70);
  auto* sources = child<QComboBox>("qsxComboBox");
  // With fewer than two entries the index change below would not select another source, so the
  // test stops here.
  ASSERT_EQ(sources->count(), 2);
  sources->setCurrentIndex(1);
  EXPECT_EQ(slider()->value(), 20);
}

TEST_F(BaselineRemovalPageTest, AnEmptySpectrumIsReportedAndNotComputed) {
  std::map<tavri::ms::importer::SpotId, tavri::ms::importer::ImportedSpectrum> spectra;
  spectra[0] = tavri::ms::importer::ImportedSpectrum({100, 150, 200}, {1, 2, 3}, "full", 0, 0, 0);
  spectra[1] = tavri::ms::importer::ImportedSpectrum({}, {}, "empty", 0, 0, 1);
  auto source = std::make_unique<tavri::ms::importer::test::MemorySource>(std::move(spectra));
  source->withRegionOfAll();
  model_->addSource(std::move(source));
  tavri::test::ScriptedPrompts prompts;
  // The box opens while show() is still running, so its answer has to be queued first.
  prompts.answer(QMessageBox::Ok);
  show();  // the middle of two is the second, the empty one
  // The empty spectrum is reported once, not again for each step that would have used it. The
  // check is fatal because the first box is read next.
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "This Spectrum is empty");
}

// "12" typed into the spectrum field passes through "1", an empty spectrum: only the number
// typed is shown, once the field is left, and nothing is said of the spectrum passed through.
TEST_F(BaselineRemovalPageTest, ASpectrumNumberTypedShowsThatSpectrumAlone) {
  std::map<tavri::ms::importer::SpotId, tavri::ms::importer::ImportedSpectrum> spectra;
  for (std::uint64_t i = 0; i < 13; ++i) {
    spectra[i] = i == 1 ? tavri::ms::importer::ImportedSpectrum({}, {}, "empty", 0, 0, i)
                        : tavri::ms::importer::ImportedSpectrum({100, 150, 200}, {1, 2, 3}, "s" + std::to_string(i), 0,
                                                                0, i);
  }
  auto source = std::make_unique<tavri::ms::importer::test::MemorySource>(std::move(spectra));
  source->withRegionOfAll();
  model_->addSource(std::move(source));
  // No answer is queued, since no box is expected; the last check relies on the recorded list
  // staying empty.
  tavri::test::ScriptedPrompts prompts;
  show();
  wizard_.activateWindow();
  // Key events and the loss of focus that commits the number need an active window, so the test
  // waits for one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard_));
  auto* spin = child<QSpinBox>("spectrumSpinBox");
  ASSERT_TRUE(spin->isVisible() && spin->height() > 0);
  // Thirteen spectra have the indices 0 to 12 and the middle is 6, so the page does not start on
  // the empty spectrum 1.
  EXPECT_EQ(spin->text(), "Spectrum 6 (s6)");
  QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, QPoint(spin->width() / 2, spin->height() / 2));
  // Selecting the whole text first makes "12" replace the 6 instead of being inserted beside it.
  QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(spin, "12");
  // Tab moves the focus away, which is the moment the typed number takes effect.
  QTest::keyClick(spin, Qt::Key_Tab);
  EXPECT_EQ(spin->value(), 12);
  EXPECT_EQ(spin->text(), "Spectrum 12 (s12)");
  EXPECT_TRUE(prompts.boxes().empty());
}

// An axis of one m/z value, which the TIC preserving rebinning refuses, leaves the preview empty.
TEST_F(BaselineRemovalPageTest, AnAxisOfOneValueShowsNoPreview) {
  model_->addSource(baselineSource(300, tavri::ms::algorithms::LINEAR));
  model_->setAutoRebinning(false);
  // The refusal tested here belongs to this rebinning type, so the test is meaningless if turning
  // auto off selects another one.
  ASSERT_EQ(model_->getEffectiveRebinningType(), tavri::ms::importproject::RebinningType::TicPreserving);
  tavri::ms::algorithms::MassAxisDefinition axis;
  axis.setMinMz(100);
  axis.setMaxMz(1000);
  axis.setDataPoints(1);
  axis.setType(tavri::ms::algorithms::LINEAR);
  model_->setMassAxisDefinition(axis);
  page_ = new BaselineRemovalPage(model_, &wizard_);
  wizard_.setPage(3, page_);
  wizard_.resize(900, 700);
  wizard_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard_));
  // The axis is still linear, so a baseline algorithm is active; the missing red line is not due
  // to "None".
  EXPECT_EQ(algorithm(), "Convolution");
  auto* original = child<Plotter>("originalPlotter");
  ASSERT_TRUE(original->isVisible() && original->height() > 0);
  // Neither the blue spectrum nor the red baseline may be drawn: the whole preview stays empty.
  EXPECT_EQ(baselineCountColour(original->renderImage(400, 200), 0x0000ff), 0);
  EXPECT_EQ(baselineCountColour(original->renderImage(400, 200), 0xff0000), 0);
}

TEST_F(BaselineRemovalPageTest, ASelectionInEitherPlotShowsInBothAndZoomsBoth) {
  model_->addSource(baselineSource(5000, tavri::ms::algorithms::LINEAR));
  show();
  auto* original = child<Plotter>("originalPlotter");
  auto* lower = child<Plotter>("baselinePlotter");
  // The selection is set first in the lower plot and then in the upper one, so the link is checked
  // in both directions. The second call replaces the single interval with two.
  lower->getSelection()->setIntervals({SelectionItem::Interval(300, 400)});
  ASSERT_EQ(original->getSelection()->getIntervals().size(), 1u);
  EXPECT_EQ(original->getSelection()->getIntervals()[0].lower(), 300);
  EXPECT_EQ(original->getSelection()->getIntervals()[0].upper(), 400);

  original->getSelection()->setIntervals({SelectionItem::Interval(500, 550), SelectionItem::Interval(600, 700)});
  EXPECT_EQ(lower->getSelection()->getIntervals().size(), 2u);

  // The zoom covers the selection from its lowest to its highest bound, gap included: 500 to 550
  // and 600 to 700 become 500 to 700. Both plots must follow one click.
  child<QToolButton>("zoomToSelection")->click();
  for (const Plotter* plot : {original, lower}) {
    EXPECT_FLOAT_EQ(plot->getVisualDataRect().left(), 500.0F);
    EXPECT_FLOAT_EQ(plot->getVisualDataRect().right(), 700.0F);
    EXPECT_FLOAT_EQ(plot->getVisualDataRect().top(), 0.0F);
  }
  child<QToolButton>("resetZoomButton")->click();
  EXPECT_FLOAT_EQ(lower->getVisualDataRect().left(), 100.0F);
  EXPECT_FLOAT_EQ(lower->getVisualDataRect().right(), 1000.0F);
}

TEST_F(BaselineRemovalPageTest, ThePreviewDrawsTheSpectrumWithItsBaselineInRedAndNothingBelowForNone) {
  model_->addSource(std::make_unique<BaselinePeakSource>());
  show();
  const auto countColour = &baselineCountColour;
  auto* original = child<Plotter>("originalPlotter");
  auto* lower = child<Plotter>("baselinePlotter");
  // The peak stands out of the red baseline in the upper plot and alone in the lower one.
  const QImage upper = original->renderImage(400, 200);
  // The picture is 400 pixels wide, so a baseline drawn across it gives far more than 50 red
  // pixels; the low limit leaves room for differences in smoothing and margins.
  EXPECT_GT(countColour(upper, 0xff0000), 50);
  EXPECT_GT(countColour(lower->renderImage(400, 200), 0x0000ff), 50);
  upper.save(QString(TAVRI_IMPORTER_SCREENSHOT_DIR) + "/BaselineRemovalPreview.png");

  // "None" takes away the red baseline and the result in the lower plot, but the upper plot keeps
  // the blue spectrum. The last count tells this state from a preview that failed altogether.
  child<QComboBox>("baselineRemovalComboBox")->setCurrentText("None");
  EXPECT_EQ(countColour(original->renderImage(400, 200), 0xff0000), 0);
  EXPECT_EQ(countColour(lower->renderImage(400, 200), 0x0000ff), 0);
  EXPECT_GT(countColour(original->renderImage(400, 200), 0x0000ff), 50);
}

}  // namespace
