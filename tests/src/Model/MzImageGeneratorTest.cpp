/*
 * Drives the m/z image generator dialog with key presses and clicks as a user would, and checks
 * the images it appends to a spectra group. A case builds a project in a temporary folder, gives
 * the dialog its intervals directly or from an m/z range model, fills in amount, colour map and
 * order, and presses OK. The source has to be set before the form is filled in, because the orders
 * on offer and the largest amount depend on it. Results are read back from the group in model_,
 * whose first image exists before the dialog runs and is skipped.
 */
#include "src/Model/MzImageGenerator.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/ColorMapModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"


namespace {

using Interval = MzImageModel::Interval;
using Range = MzImageModel::Range;

// Each interval reaches 1 to either side, so 100 becomes [99, 101]. The given order is kept, and
// centres must lie more than 2 apart for the intervals not to touch.
Range mzImageGeneratorTestRange(const std::vector<double>& centres) {
  Range range;
  for (double centre : centres) range.emplace_back(centre - 1, centre + 1);
  return range;
}

class MzImageGeneratorTest : public testing::Test {
protected:
  // Each inner vector of spectra is one spectrum with a value per entry of massAxis. Setting the
  // group also gives it the one image that madeImages skips.
  void open(const std::vector<double>& massAxis, const std::vector<std::vector<float>>& spectra) {
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), massAxis, spectra));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
  }

  // A user's choice in a combo box: arrow keys from the first entry.
  static void choose(QComboBox& box, const QString& text) {
    // findText returns -1 for a text the box does not offer.
    const int index = box.findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    // Home makes the result independent of the entry selected before; from there, index steps down
    // reach the wanted one.
    QTest::keyClick(&box, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(&box, Qt::Key_Down);
    ASSERT_EQ(box.currentText(), text);
  }

  // Fills the shown dialog in as a user does; OK is left to the caller.
  void fillIn(MzImageGenerator& dialog, int count, const QString& colorMap, const QString& order) {
    dialog.show();
    // Focus and key presses need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* amount = dialog.findChild<QSpinBox*>("amountSpinBox");
    ASSERT_NE(amount, nullptr);
    amount->setFocus();
    // Selects the old number so that the typed digits replace it; otherwise they would be inserted
    // into it.
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(amount, QString::number(count));
    // The spin box does not take a number above its maximum, so count may not exceed the number of
    // intervals.
    ASSERT_EQ(amount->value(), count);
    choose(*dialog.findChild<QComboBox*>("colorMapBox"), colorMap);
    choose(*dialog.findChild<QComboBox*>("sortByBox"), order);
  }

  static void pressOk(MzImageGenerator& dialog) {
    // The click is handled before this returns, so callers can read the dialog's result and the
    // new images straight away.
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }

  // The images the dialog appended after the group's first one.
  std::vector<MzImageModel*> madeImages() {
    auto& images = model_.getSpectraGroupModel().getMzImageModels();
    std::vector<MzImageModel*> made;
    for (std::size_t i = 1; i < images.size(); ++i) made.push_back(images.at(static_cast<int>(i)));
    return made;
  }

  std::vector<double> madeCentres() {
    std::vector<double> centres;
    for (MzImageModel* image : madeImages()) {
      // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
      EXPECT_EQ(image->getMzRange().size(), 1u);
      centres.push_back((image->getMzRange().front().lower() + image->getMzRange().front().upper()) / 2);
    }
    return centres;
  }

  // Declared before model_, and so destroyed after it: the model lets go of the project before its
  // folder goes.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
};

// The order chosen in "sortByBox" and the centres of the images made, in list order.
struct MzOrderCase {
  // Becomes part of the test's name, so it must be unique within its suite and made of letters and
  // digits.
  const char* name;
  // Must match an entry of the order box exactly, as choose looks it up by text.
  const char* order;
  std::vector<double> expected;
};

class MzImageGeneratorOrder : public MzImageGeneratorTest, public testing::WithParamInterface<MzOrderCase> {};

// Five intervals, three images: the first three of the chosen order, appended in that order.
TEST_P(MzImageGeneratorOrder, MakesTheFirstImagesOfTheChosenOrder) {
  // The second spectrum is ten times the first, so each bin has its own pair of values: the image
  // at 100 reads {1, 10}, the one at 500 reads {5, 50}.
  open({100, 200, 300, 400, 500}, {{1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}});
  MzImageGenerator dialog;
  // Given unsorted, so that neither order matches the input and a dialog that did not sort would
  // fail.
  dialog.setIntervals(&model_.getSpectraGroupModel(), mzImageGeneratorTestRange({300, 100, 500, 200, 400}));
  fillIn(dialog, 3, "Viridis", GetParam().order);
  pressOk(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_THAT(madeCentres(), testing::Pointwise(testing::DoubleNear(1e-9), GetParam().expected));
  for (MzImageModel* image : madeImages()) {
    EXPECT_EQ(image->getColorMapModel()->getColorMapName(), "Viridis");
  }
  // Each image holds its own bin: m/z 100 is the first of the five.
  EXPECT_THAT(std::vector<double>(madeImages()[0]->getIntensities().begin(), madeImages()[0]->getIntensities().end()),
              testing::ElementsAre(GetParam().expected[0] / 100, GetParam().expected[0] / 10));
}

INSTANTIATE_TEST_SUITE_P(MzImageGenerator, MzImageGeneratorOrder,
                         testing::Values(MzOrderCase{"ascending", "m/z value ascending", {100, 200, 300}},
                                         MzOrderCase{"descending", "m/z value descending", {500, 400, 300}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The form as the user sees it, with the chosen map's preview in its combo box.
TEST_F(MzImageGeneratorTest, TheFormShowsTheChosenMapsPreview) {
  open({100, 200, 300, 400, 500}, {{1, 2, 3, 4, 5}});
  MzImageGenerator dialog;
  EXPECT_EQ(dialog.windowTitle(), "m/z Image Generator");
  auto* colorMaps = dialog.findChild<QComboBox*>("colorMapBox");
  ASSERT_NE(colorMaps, nullptr);
  QStringList offered;
  for (int i = 0; i < colorMaps->count(); ++i) offered << colorMaps->itemText(i);
  // Compares the sequence as well as the names, so adding or moving a colour map means changing
  // this list.
  EXPECT_EQ(offered, QStringList({"Jet", "Viridis", "Heat", "Cool to Warm", "Hot", "Rastovue", "Grayscale",
                                  "Gradient Red", "Gradient Green", "Gradient Blue"}));
  dialog.setIntervals(&model_.getSpectraGroupModel(), mzImageGeneratorTestRange({300, 100, 500}));
  auto* orders = dialog.findChild<QComboBox*>("sortByBox");
  ASSERT_EQ(orders->count(), 2);
  EXPECT_EQ(orders->itemText(0), "m/z value ascending");
  EXPECT_EQ(orders->itemText(1), "m/z value descending");
  // As many images as there are intervals, here three.
  EXPECT_EQ(dialog.findChild<QSpinBox*>("amountSpinBox")->maximum(), 3);
  fillIn(dialog, 2, "Viridis", "m/z value descending");

  // Taken after fillIn, so the combo box already shows Viridis.
  const QImage picture = dialog.grab().toImage();
  const QString file = QString(TAVRI_GUI_MODEL_TEST_OUTPUT_DIR) + "/MzImageGenerator.png";
  EXPECT_TRUE(picture.save(file)) << file.toStdString();
  // Viridis runs from dark violet to yellow: both ends of its 32-column preview must be in the
  // combo box, 31 pixels apart on one row.
  ColorMapModel viridis("ColorMap", nullptr, nullptr);
  viridis.setColorMap("Viridis", 0, 0);
  // Row 8 is halfway down the 16-pixel preview; columns 0 and 31 are its two ends.
  const QImage preview = viridis.createPixmap(32, 16).toImage();
  const QRgb first = preview.pixel(0, 8);
  const QRgb last = preview.pixel(31, 8);
  // With equal end colours, any plain area of the box would pass the search below.
  ASSERT_NE(first, last);
  // The picture covers the whole dialog, so the box has to be mapped to dialog coordinates before
  // its pixels are read.
  const QRect box(colorMaps->mapTo(&dialog, QPoint(0, 0)), colorMaps->size());
  bool found = false;
  for (int y = box.top(); y <= box.bottom() && !found; ++y) {
    // QRect's right and bottom are inclusive, hence <=. Testing x + 31 keeps the second pixel
    // inside the box too.
    for (int x = box.left(); x + 31 <= box.right() && !found; ++x) {
      found = picture.pixel(x, y) == first && picture.pixel(x + 31, y) == last;
    }
  }
  EXPECT_TRUE(found) << "the Viridis preview is not drawn in the colour map box";
  // Nothing of it shows in the order box.
  const QRect orderBox(orders->mapTo(&dialog, QPoint(0, 0)), orders->size());
  for (int y = orderBox.top(); y <= orderBox.bottom(); ++y) {
    for (int x = orderBox.left(); x <= orderBox.right(); ++x) ASSERT_NE(picture.pixel(x, y), last);
  }
}

class MzImageGeneratorValueOrder : public MzImageGeneratorTest, public testing::WithParamInterface<MzOrderCase> {};

// A peak list whose values above 0.4 peak at 0.9 (m/z 100), 0.6 (102) and 0.75 (104): three
// intervals, ranked by the largest value inside each.
TEST_P(MzImageGeneratorValueOrder, RanksTheIntervalsOfAPeakListByItsValues) {
  // Seven positions for the seven values below. The 0.1 entries at 101 and 103 fall under the
  // threshold and separate the three peaks.
  const std::vector<double> axis{100, 101, 102, 103, 104, 105, 106};
  open(axis, {{1, 2, 3, 4, 5, 6, 7}});
  model_.setIntervalWidth(tavri::ms::Quantity(0.5, tavri::ms::QuantityUnit::DALTON));
  auto& storage = *model_.getStorage();
  const auto positions = storage.addSamplePositions(tavri::ms::ObjectName("Axis"), axis);
  const auto peaks =
      storage.addThresholdMzRange(*positions, {0.9, 0.1, 0.6, 0.1, 0.75, 0.1, 0}, tavri::ms::ObjectName("Peaks"), 0.4);
  // This text names the two extra orders: "AUC" becomes "AUC ascending" and "AUC descending".
  peaks->setMetaValue("DataDescription", "AUC");
  model_.getMzRangeModel().setMzRange(peaks);

  MzImageGenerator dialog;
  dialog.setMzRangeModel(&model_.getMzRangeModel());
  auto* orders = dialog.findChild<QComboBox*>("sortByBox");
  // The two m/z orders plus two by value; plain intervals carry no values and offer just the first
  // two.
  ASSERT_EQ(orders->count(), 4);
  EXPECT_EQ(orders->itemText(2), "AUC ascending");
  EXPECT_EQ(orders->itemText(3), "AUC descending");
  fillIn(dialog, 3, "Heat", GetParam().order);
  pressOk(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_THAT(madeCentres(), testing::Pointwise(testing::DoubleNear(1e-9), GetParam().expected));
}

// Ascending by value is 0.6, 0.75, 0.9, so 102, 104, 100. The third case shows that the m/z orders
// still work when values are available.
INSTANTIATE_TEST_SUITE_P(MzImageGenerator, MzImageGeneratorValueOrder,
                         testing::Values(MzOrderCase{"ascending", "AUC ascending", {102, 104, 100}},
                                         MzOrderCase{"descending", "AUC descending", {100, 104, 102}},
                                         MzOrderCase{"byMz", "m/z value descending", {104, 102, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the split the two images would share the bins 101 and 102.
TEST_F(MzImageGeneratorTest, OverlappingIntervalsAreSplitBeforeTheImagesAreMade) {
  open({100, 101, 102, 103}, {{1, 7, 9, 2}, {3, 70, 90, 4}});
  // Narrower than the split halves: the images keep them as they are.
  model_.setIntervalWidth(tavri::ms::Quantity(0.01, tavri::ms::QuantityUnit::DALTON));
  MzImageGenerator dialog;
  // Both intervals contain the bins 101 and 102, so the split has to fall between these two.
  dialog.setIntervals(&model_.getSpectraGroupModel(), {Interval(100, 102), Interval(101, 103)});
  fillIn(dialog, 2, "Jet", "m/z value ascending");
  pressOk(dialog);
  const auto made = madeImages();
  ASSERT_EQ(made.size(), 2u);
  // Strictly less: the halves may not even share an end point, or a bin lying there would count
  // for both.
  EXPECT_LT(made[0]->getMzRange().front().upper(), made[1]->getMzRange().front().lower());
  // 7 and 70 are the values at 101. The second image below gets 9 and 90, those at 102, so each
  // shared bin ends up in one image.
  EXPECT_THAT(std::vector<double>(made[0]->getIntensities().begin(), made[0]->getIntensities().end()),
              testing::ElementsAre(7, 70));
  EXPECT_THAT(std::vector<double>(made[1]->getIntensities().begin(), made[1]->getIntensities().end()),
              testing::ElementsAre(9, 90));
}

// The user cancels the progress dialog while the first image is made: it stays, no more follow,
// and the generator closes as accepted.
TEST_F(MzImageGeneratorTest, CancellingKeepsTheImagesMadeSoFar) {
  open({100, 200, 300, 400, 500}, {{1, 2, 3, 4, 5}});
  MzImageGenerator dialog;
  dialog.setIntervals(&model_.getSpectraGroupModel(), mzImageGeneratorTestRange({300, 100, 500, 200, 400}));
  fillIn(dialog, 3, "Jet", "m/z value ascending");
  // Cancels from within the added signal, which is the moment the first image joins the list. The
  // dialog is the context object, so the connection ends with it.
  QObject::connect(&model_.getSpectraGroupModel().getMzImageModels(), &ModelListBase::added, &dialog, [&dialog] {
    // The progress dialog is looked up at this point because it belongs to the running generation
    // and cannot be fetched before OK is pressed.
    for (auto* progress : dialog.findChildren<ProgressReportDialog*>()) progress->getCallback().setCancelled();
  });
  pressOk(dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // 100 comes first in ascending order, so it is the one image already made.
  EXPECT_THAT(madeCentres(), testing::Pointwise(testing::DoubleNear(1e-9), std::vector<double>{100}));
}

TEST_F(MzImageGeneratorTest, WithoutASourceOkDoesNothing) {
  MzImageGenerator dialog;
  dialog.setIntervals(&model_.getSpectraGroupModel(), mzImageGeneratorTestRange({100}));
  dialog.setMzRangeModel(&model_.getMzRangeModel());
  // Null removes the source, and the intervals set earlier do not come back: the order box ends up
  // empty.
  dialog.setMzRangeModel(nullptr);
  EXPECT_EQ(dialog.findChild<QComboBox*>("sortByBox")->count(), 0);
  dialog.show();
  pressOk(dialog);
  // This shows that OK did not close the dialog. The result alone could not, since it is Rejected
  // from the start.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Just the image the group had before the dialog was opened.
  EXPECT_EQ(model_.getSpectraGroupModel().getMzImageModels().size(), 1u);
}

}  // namespace
