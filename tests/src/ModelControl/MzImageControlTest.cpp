/*
 * Checks the section that lists a project's m/z images as rows, against a real model and a small
 * project on disk. Index 0 of the image list is the bottom row and the highest index the top one,
 * so "up" means a higher index. Most tests add images with the button, give each an interval whose
 * centre identifies it, act through keys, buttons or the model, and then compare the order,
 * shading and marking of the rows with the list. Two parameterised suites cover typed m/z values
 * and the questions asked when the intervals are saved.
 */
#include "src/ModelControl/MzImageControl.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Common/CentroidAndWidthWidget.h"
#include "Common/Stylesheet.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ModelControl/LegendItems/MzImageLegendItem.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/src/ModelControl/FinishAnimations.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using Interval = tavri::ms::MzRange::Interval;
using Range = tavri::ms::MzRange::Range;

/// Four spectra over the mass axis 100 … 110 (one bin per dalton) with the spectra group
/// shown; the section is bound to the central model's spectra group model, which starts with
/// one empty, current image.
class MzImageControlTest : public testing::Test {
protected:
  // The axis has 11 entries, 100 to 110, and the four spectra hold one value for each of them. The
  // spectra group is set before the section is bound, so the section finds a complete model.
  void SetUp() override {
    std::vector<double> axis;
    for (int i = 0; i <= 10; ++i) axis.push_back(100 + i);
    const std::vector<std::vector<float>> spectra(4, std::vector<float>(axis.size(), 1));
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), axis, spectra));
    group().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    control_.setSpectraGroupModel(&group());
  }

  SpectraGroupModel& group() { return model_.getSpectraGroupModel(); }
  ModelList<MzImageModel>& images() { return group().getMzImageModels(); }
  QToolButton* button(const char* name) { return control_.findChild<QToolButton*>(name); }
  // The position of the current image in the list, not on the screen: with three images, 2 is the
  // top row.
  int current() { return images().indexOf(images().getCurrent()); }
  std::size_t storedRanges() { return model_.getStorage()->getMzRanges().size(); }

  // The button also makes the new image current, so after this the top row is the current one. A
  // count of zero adds nothing.
  void addImages(int count) {
    for (int i = 0; i < count; ++i) button("addButton")->click();
  }
  /// Image k shows the interval around 101 + k, so that each row tells which image it is.
  void markImages() {
    for (int k = 0; k < static_cast<int>(images().size()); ++k) {
      // Image 2, for example, gets 102.75 to 103.25 and its row shows 103.
      images().at(k)->setMzRange({Interval(100.75 + k, 101.25 + k)});
    }
  }
  static double centroidOf(QWidget* row) { return row->findChild<QDoubleSpinBox*>("centroidBox")->value(); }
  /// The rows from the top, each as the centroid it shows.
  std::vector<double> displayed() {
    std::vector<double> centroids;
    // Reads the layout, since findChildren returns rows in the order of the object tree, which
    // need not be the order on the screen. Layout items that are no rows, such as spacers, fail
    // the cast and are skipped.
    QLayout* rows = control_.findChild<QWidget*>("scrollAreaWidgetContents")->layout();
    for (int position = 0; position < rows->count(); ++position) {
      if (auto* row = qobject_cast<MzImageLegendItem*>(rows->itemAt(position)->widget())) {
        centroids.push_back(centroidOf(row));
      }
    }
    return centroids;
  }
  // Needs distinct centroids, as markImages sets them; the first match wins. The tolerance absorbs
  // rounding in the spin box value. Callers use the result unchecked, so a missing row must not be
  // asked for.
  MzImageLegendItem* rowShowing(double centroid) {
    for (MzImageLegendItem* row : control_.findChildren<MzImageLegendItem*>()) {
      if (std::abs(centroidOf(row) - centroid) < 1e-9) return row;
    }
    return nullptr;
  }
  /// The key with Control held, released afterwards as a keyboard would.
  void controlClick(Qt::Key key) {
    QTest::keyClick(&control_, key, Qt::ControlModifier);
    QTest::keyRelease(&control_, Qt::Key_Control, Qt::NoModifier);
  }
  // A property that was not set gives an invalid QVariant, which reads as false, so a row without
  // the mark counts as not shaded.
  static bool shaded(QWidget* row) { return row->property("alternatingLegendItem").toBool(); }
  static bool active(QWidget* row) { return row->property("activeLegendItem").toBool(); }

  // The order matters at the end of a test: the section goes first, then the model it is bound to,
  // and the folder with the project file last.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  MzImageControl control_;
};

TEST_F(MzImageControlTest, RowsStandNewestOnTopShadedEveryOtherRowWithTheCurrentOneMarked) {
  addImages(2);
  markImages();
  ASSERT_EQ(images().size(), 3u);
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(displayed(), (std::vector<double>{103, 102, 101}));
  // Shading is counted from the top row, which stays white: with three rows only the middle one is
  // shaded.
  EXPECT_FALSE(shaded(rowShowing(103)));
  EXPECT_TRUE(shaded(rowShowing(102)));
  EXPECT_FALSE(shaded(rowShowing(101)));
  EXPECT_TRUE(active(rowShowing(103)));
  EXPECT_FALSE(active(rowShowing(102)));
  // The current image is at the top, index 2 of 3, so there is nowhere further up to go.
  EXPECT_FALSE(button("upButton")->isEnabled());
  EXPECT_TRUE(button("downButton")->isEnabled());
  EXPECT_TRUE(button("removeButton")->isEnabled());
  // The builder's raster cells are 50 × 50.
  EXPECT_EQ(control_.getToolTipText(),
            QString("Spectra: 4\r\nSmallest Raster: 50%1m x 50%1m\r\nm/z Images: 3").arg(QChar(0x00B5)));

  // A click on a row makes its image current.
  QTest::mouseClick(rowShowing(101), Qt::LeftButton);
  EXPECT_EQ(current(), 0);
  EXPECT_TRUE(active(rowShowing(101)));
  EXPECT_FALSE(active(rowShowing(103)));
  EXPECT_TRUE(button("upButton")->isEnabled());
  EXPECT_FALSE(button("downButton")->isEnabled());

  // Removing the current image makes the next one current and reshades the rest.
  button("removeButton")->click();
  // The image at 102 has moved from index 1 to 0, so the current index stays 0 although another
  // image stands behind it. Counted from the top it is still the second row and stays shaded.
  EXPECT_EQ(displayed(), (std::vector<double>{103, 102}));
  EXPECT_EQ(current(), 0);
  EXPECT_TRUE(active(rowShowing(102)));
  EXPECT_FALSE(shaded(rowShowing(103)));
  EXPECT_TRUE(shaded(rowShowing(102)));
  EXPECT_TRUE(control_.getToolTipText().endsWith("\r\nm/z Images: 2"));
}

TEST_F(MzImageControlTest, DeleteOnTheOnlyImageReAddsAnEmptyOne) {
  images().at(0)->setMzRange({Interval(102.75, 103.25)});
  // The QPointer turns null when the image is destroyed, which tells a replacement by a new image
  // from an old one that was merely emptied.
  QPointer<MzImageModel> only = images().at(0);
  EXPECT_FALSE(button("removeButton")->isEnabled());
  // The key works although the button is disabled. The list does not end up empty: a new image
  // without an interval takes the place of the deleted one and becomes current.
  QTest::keyClick(&control_, Qt::Key_Delete);
  EXPECT_TRUE(only.isNull());
  ASSERT_EQ(images().size(), 1u);
  ASSERT_EQ(current(), 0);
  EXPECT_TRUE(images().at(0)->getMzRange().empty());
  EXPECT_EQ(control_.findChildren<MzImageLegendItem*>().size(), 1);
  EXPECT_TRUE(active(control_.findChild<MzImageLegendItem*>()));
  EXPECT_FALSE(button("removeButton")->isEnabled());
  EXPECT_TRUE(control_.getToolTipText().endsWith("\r\nm/z Images: 1"));
}

TEST_F(MzImageControlTest, ControlDownMovesTheCurrentImageUpAndArrowsStepWithinTheList) {
  addImages(2);
  markImages();
  images().setCurrentIndex(1);
  controlClick(Qt::Key_Down);
  // The image at 102 has changed places with the one at index 2 and stays current, so Control with
  // Down moves a row towards the top, while Down alone steps towards the bottom.
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(centroidOf(rowShowing(102)), 102);
  EXPECT_EQ(displayed(), (std::vector<double>{102, 103, 101}));
  // The top row stays unshaded after the move.
  EXPECT_FALSE(shaded(rowShowing(102)));
  EXPECT_TRUE(shaded(rowShowing(103)));
  EXPECT_TRUE(active(rowShowing(102)));

  controlClick(Qt::Key_Up);
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(displayed(), (std::vector<double>{103, 102, 101}));
  // Confirms that the Control release in controlClick leaves no modifier behind, so the plain
  // arrow keys below are not taken for moves.
  EXPECT_EQ(QApplication::keyboardModifiers(), Qt::NoModifier);

  struct Step {
    Qt::Key key;
    int expected;
  };
  images().setCurrentIndex(2);
  // Up on the top row keeps it; Down walks to index 0 and stays there.
  for (const Step& step : {Step{Qt::Key_Up, 2}, Step{Qt::Key_Down, 1}, Step{Qt::Key_Down, 0}, Step{Qt::Key_Down, 0}}) {
    QTest::keyClick(&control_, step.key);
    EXPECT_EQ(current(), step.expected);
  }
  EXPECT_TRUE(active(rowShowing(101)));
}

TEST_F(MzImageControlTest, KeysReleasedOverARowReachTheSection) {
  addImages(1);
  markImages();
  images().setCurrentIndex(0);
  // The row does not take the key: it travels up to the section.
  QTest::keyClick(rowShowing(101), Qt::Key_Down, Qt::ControlModifier);
  QTest::keyRelease(rowShowing(101), Qt::Key_Control, Qt::NoModifier);
  // The image at 101 was at index 0, the bottom, and has changed places with the other one; it is
  // still current, now at index 1.
  EXPECT_EQ(displayed(), (std::vector<double>{101, 102}));
  EXPECT_EQ(current(), 1);
}

TEST_F(MzImageControlTest, BindingAgainKeepsOneRowPerImageAndOneReactionPerChange) {
  addImages(2);
  // Binding the same model twice must not double the rows or the connections. A leftover
  // connection would show below as a second image or row after one click on the add button.
  control_.setSpectraGroupModel(&group());
  EXPECT_EQ(control_.findChildren<MzImageLegendItem*>().size(), 3);
  button("addButton")->click();
  EXPECT_EQ(images().size(), 4u);
  EXPECT_EQ(control_.findChildren<MzImageLegendItem*>().size(), 4);
  EXPECT_TRUE(control_.getToolTipText().endsWith("\r\nm/z Images: 4"));

  // Without a model the rows go, and later changes to the list must not bring them back.
  control_.setSpectraGroupModel(nullptr);
  EXPECT_TRUE(control_.findChildren<MzImageLegendItem*>().isEmpty());
  images().add();
  EXPECT_TRUE(control_.findChildren<MzImageLegendItem*>().isEmpty());
  button("addButton")->click();
  // Four images plus the one added through the model; the click on the unbound section has added
  // none.
  EXPECT_EQ(images().size(), 5u);
}

TEST_F(MzImageControlTest, DeleteWaitsWhileTheIntervalIsBeingEdited) {
  addImages(1);
  control_.show();
  // Only a widget in the active window has the keyboard focus, so the window must be active before
  // the editor can be focused.
  QApplication::setActiveWindow(&control_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&control_));
  MzImageLegendItem* row = control_.findChildren<MzImageLegendItem*>().first();
  for (MzImageLegendItem* candidate : control_.findChildren<MzImageLegendItem*>()) {
    // The top row is taken as current by its mark and not by its place among the children. The
    // first child is only a starting value that keeps the pointer from being null.
    if (active(candidate)) row = candidate;
  }
  auto* editor = row->findChild<QDoubleSpinBox*>("centroidBox");
  editor->setFocus();
  ASSERT_TRUE(editor->hasFocus());
  ASSERT_TRUE(row->isEditing());
  // The key goes to the section and not to the editor, so it is the section that holds back while
  // a row is being edited, rather than the spin box using up the key.
  QTest::keyClick(&control_, Qt::Key_Delete);
  EXPECT_EQ(images().size(), 2u);
  editor->clearFocus();
  QTest::keyClick(&control_, Qt::Key_Delete);
  EXPECT_EQ(images().size(), 1u);
}

// An m/z typed into a row (double click, type, Return), over the mass axis 100 … 110: a value
// of the data is the image's interval; anything else stays in the row, refused, and the image
// keeps no interval.
struct MzImageControlTypedCase {
  const char* name;
  const char* typed;
  // The full text of the editor after Return. A refused text is kept as typed, with the unit
  // added; an accepted value is written with three decimals.
  const char* shown;
  double centroid;  // 0: refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. It prints the case name in place of the raw bytes.
void PrintTo(const MzImageControlTypedCase& c, std::ostream* out) { *out << c.name; }

class MzImageControlTyped : public MzImageControlTest, public testing::WithParamInterface<MzImageControlTypedCase> {};

TEST_P(MzImageControlTyped, ARowTakesOnlyAnMzOfTheData) {
  const MzImageControlTypedCase& c = GetParam();
  control_.show();
  QApplication::setActiveWindow(&control_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&control_));
  MzImageLegendItem* row = control_.findChild<MzImageLegendItem*>();
  auto* label = row->findChild<CentroidAndWidthWidget*>()->findChild<QLabel*>("label");
  ASSERT_TRUE(label->isVisible() && label->width() > 0);
  // The spin box is hidden behind the label until the label is double-clicked, so the test checks
  // first that the label is visible and has some width to click on.
  QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
  auto* editor = row->findChild<QDoubleSpinBox*>("centroidBox");
  ASSERT_TRUE(editor->isVisible() && editor->hasFocus());
  // Selects the whole text, so that typing replaces it instead of adding to it.
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, c.typed);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(editor->text(), c.shown);
  const Range range = images().getCurrentModel()->getMzRange();
  // An accepted value gives a single interval with the value at its centre; its width is left open
  // here. For a refused one the image must still have no interval.
  if (c.centroid > 0) {
    ASSERT_EQ(range.size(), 1u);
    EXPECT_NEAR((range[0].lower() + range[0].upper()) / 2, c.centroid, 1e-9);
  } else {
    EXPECT_TRUE(range.empty());
  }
}

// Both ends of the axis, 100 and 110, count as inside, and 99.5 is refused although it is only
// half a dalton away. The case names become part of the test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    TypedTexts, MzImageControlTyped,
    testing::Values(MzImageControlTypedCase{"Exponent", "1e30", "1e30 m/z", 0},
                    MzImageControlTypedCase{"AboveTheData", "200", "200 m/z", 0},
                    MzImageControlTypedCase{"BelowTheData", "99.5", "99.5 m/z", 0},
                    // Read without the comma it would be m/z 105, inside the data.
                    MzImageControlTypedCase{"Comma", "10,5", "10,5 m/z", 0},
                    MzImageControlTypedCase{"Lowest", "100", "100.000 m/z", 100},
                    MzImageControlTypedCase{"Highest", "110", "110.000 m/z", 110},
                    MzImageControlTypedCase{"Inside", "105", "105.000 m/z", 105}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MzImageControlTest, ModelChangesMoveTheRowsWithoutEchoing) {
  addImages(2);
  markImages();
  // The counters are created after the setup steps, so they record only the changes made below. A
  // section that answered a change by setting the model again would raise them further.
  QSignalSpy currents(&images(), &ModelListBase::currentChanged);
  QSignalSpy swaps(&images(), &ModelListBase::swapped);
  images().setCurrentIndex(0);
  EXPECT_EQ(currents.count(), 1);
  EXPECT_TRUE(active(rowShowing(101)));
  EXPECT_FALSE(active(rowShowing(103)));
  EXPECT_FALSE(button("downButton")->isEnabled());

  images().swap(0, 2);
  EXPECT_EQ(swaps.count(), 1);
  // The swap carries the current image from index 0 to 2. It is still the same image, so no second
  // change of the current one is reported.
  EXPECT_EQ(currents.count(), 1);
  EXPECT_EQ(displayed(), (std::vector<double>{101, 102, 103}));
  EXPECT_EQ(current(), 2);
  EXPECT_FALSE(button("upButton")->isEnabled());

  // An image added elsewhere (the spectrum view) joins on top without becoming current.
  images().add();
  EXPECT_EQ(currents.count(), 1);
  EXPECT_EQ(displayed().size(), 4u);
  // The new image has no interval, so its row shows 0. It takes index 3 at the top, which leaves
  // the current image at index 2 with a row above it.
  EXPECT_EQ(displayed().front(), 0);
  EXPECT_TRUE(active(rowShowing(101)));
  EXPECT_TRUE(control_.getToolTipText().endsWith("\r\nm/z Images: 4"));
  EXPECT_TRUE(button("upButton")->isEnabled());
}

TEST_F(MzImageControlTest, ShowAndHideAllImagesAtOnce) {
  addImages(2);
  // Counts finished bulk changes: hiding three images has to arrive as one change, not as three.
  QSignalSpy bulks(&images(), &ModelListBase::endBulkChangeSignal);
  button("makeInvisibleButton")->click();
  EXPECT_EQ(bulks.count(), 1);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(images().at(k)->getTransparencyModel()->isVisible());
  for (MzImageLegendItem* row : control_.findChildren<MzImageLegendItem*>()) {
    // A checked button stands for a hidden image, so the checked state is the opposite of
    // isVisible().
    EXPECT_TRUE(row->findChild<QToolButton*>("visibleButton")->isChecked());
  }
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(control_.findChildren<MzImageLegendItem*>().size(), 3);
  button("makeVisibleButton")->click();
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(images().at(k)->getTransparencyModel()->isVisible());
}

TEST_F(MzImageControlTest, ClearingAsksFirstAndCancelOrEscapeKeepTheImages) {
  addImages(2);
  {
    tavri::test::ScriptedPrompts prompts;
    // The answer is set before the click because the box opens and is answered within it.
    prompts.answer(QMessageBox::Cancel);
    button("clearButton")->click();
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Confirm");
    EXPECT_EQ(prompts.boxes()[0].text, "Do you really want to clear all m/z images?");
    EXPECT_EQ(prompts.boxes()[0].defaultButton, QMessageBox::Yes);
  }
  EXPECT_EQ(images().size(), 3u);
  EXPECT_EQ(images().size(), 3u);
  EXPECT_EQ(control_.findChildren<MzImageLegendItem*>().size(), 3);

  QSignalSpy bulks(&images(), &ModelListBase::endBulkChangeSignal);
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Yes);
    button("clearButton")->click();
  }
  // Removing the old images and adding the empty one is one bulk change, so listeners do not get
  // to see an empty list as a separate final state.
  EXPECT_EQ(bulks.count(), 1);
  ASSERT_EQ(images().size(), 1u);
  EXPECT_EQ(current(), 0);
  EXPECT_TRUE(images().at(0)->getMzRange().empty());
  EXPECT_EQ(control_.findChildren<MzImageLegendItem*>().size(), 1);
  EXPECT_TRUE(active(control_.findChild<MzImageLegendItem*>()));
  EXPECT_TRUE(control_.getToolTipText().endsWith("\r\nm/z Images: 1"));
}

/// What saving the images' intervals asks and stores, by the intervals the images hold.
struct MzImageSaveCase {
  const char* name;
  std::vector<Range> images;
  bool spectraGroupShown;
  // Used for boxes titled "Warning"; the others are answered with Ok. In cases without a warning
  // the value has no effect.
  QMessageBox::StandardButton warningAnswer;
  std::vector<std::pair<QString, QString>> boxes;  // title and text, in order
  std::size_t stored;                              // intervals of the new object; 0 = none made
};

class MzImageControlSaveTest : public MzImageControlTest, public testing::WithParamInterface<MzImageSaveCase> {};

// The expected texts are compared in full, so a change to the wording in the section has to be
// repeated here.
const QString kMzImageControlOverlap =
    "The List of images contains overlapping intervals, these intervals will be changed. Do you want to proceed?";
const QString kMzImageControlTruncate =
    "The given m/z intervals are not compatible, but can be truncated to be compatible. Truncate m/z intervals?";
const QString kMzImageControlIncompatible = "The given m/z intervals are not compatible with this data set.";

TEST_P(MzImageControlSaveTest, AsksWhatItMustAndStoresTheJoinedIntervals) {
  const MzImageSaveCase& c = GetParam();
  // Done before images are added, so the whole case runs without a mass axis.
  if (!c.spectraGroupShown) group().setSpectraGroup(nullptr);
  // The list already holds one image, so a case with two intervals adds one and a case with one
  // adds none.
  addImages(static_cast<int>(c.images.size()) - 1);
  for (std::size_t k = 0; k < c.images.size(); ++k) images().at(static_cast<int>(k))->setMzRange(c.images[k]);
  const std::size_t before = storedRanges();
  QString dialogTitle;
  // The boxes come first, then the name of the new object is asked for.
  tavri::test::ScriptedPrompts prompts;
  // One answer for each expected box, in order. The number of boxes shown is compared afterwards,
  // so an extra or a missing one fails the case.
  for (const auto& box : c.boxes) prompts.answer(box.first == "Warning" ? c.warningAnswer : QMessageBox::Ok);
  // The name dialog is scripted only where something is to be stored; the other cases must end
  // before it.
  if (c.stored != 0) {
    prompts.answerDialog<SaveStorageObjectDialog>([&dialogTitle](SaveStorageObjectDialog& dialog) {
      dialogTitle = dialog.windowTitle();
      dialog.setName("Joined");
      dialog.accept();
    });
  }
  button("saveMzRangeButton")->click();

  ASSERT_EQ(prompts.boxes().size(), c.boxes.size());
  for (std::size_t b = 0; b < c.boxes.size(); ++b) {
    EXPECT_EQ(prompts.boxes()[b].title, c.boxes[b].first);
    EXPECT_EQ(prompts.boxes()[b].text, c.boxes[b].second);
  }
  if (c.stored == 0) {
    EXPECT_EQ(storedRanges(), before);
    return;
  }
  EXPECT_EQ(dialogTitle, "Save m/z intervals");
  ASSERT_EQ(storedRanges(), before + 1);
  std::shared_ptr<tavri::ms::MzRange> saved;
  // Searched by the name given in the dialog, since the project may hold other m/z ranges and
  // their order is not relied on.
  for (const auto& range : model_.getStorage()->getMzRanges()) {
    if (range->getName().toString() == "Joined") saved = range;
  }
  ASSERT_NE(saved, nullptr);
  const Range intervals = saved->getIntervals();
  ASSERT_EQ(intervals.size(), c.stored);
  // The comparison is strict, so stored intervals are sorted and do not even touch. For 101 to 103
  // and 102 to 104 the overlap must therefore be resolved, with two separate intervals left.
  for (std::size_t i = 1; i < intervals.size(); ++i) EXPECT_LT(intervals[i - 1].upper(), intervals[i].lower());
  // The mass axis ends at 110, so nothing of an interval such as 200 to 201 may be left in the
  // stored object.
  for (const Interval& interval : intervals) EXPECT_LE(interval.upper(), 110);
}

// The overlap and truncation cases come in pairs that differ only in the answer: Ok stores 2
// intervals or 1, Cancel stores none. An interval wholly outside the axis leaves nothing to
// truncate and gives an error instead of a question.
INSTANTIATE_TEST_SUITE_P(
    MzImageControl, MzImageControlSaveTest,
    testing::Values(
        MzImageSaveCase{"AllEmpty", {{}, {}}, true, QMessageBox::Ok, {{"Error", "No m/z intervals specified"}}, 0},
        MzImageSaveCase{"Separate", {{Interval(101, 102)}, {Interval(104, 105)}}, true, QMessageBox::Ok, {}, 2},
        MzImageSaveCase{"OverlapSplit",
                        {{Interval(101, 103)}, {Interval(102, 104)}},
                        true,
                        QMessageBox::Ok,
                        {{"Warning", kMzImageControlOverlap}},
                        2},
        MzImageSaveCase{"OverlapCancelled",
                        {{Interval(101, 103)}, {Interval(102, 104)}},
                        true,
                        QMessageBox::Cancel,
                        {{"Warning", kMzImageControlOverlap}},
                        0},
        MzImageSaveCase{"PartlyOutsideTruncated",
                        {{Interval(101, 102)}, {Interval(200, 201)}},
                        true,
                        QMessageBox::Ok,
                        {{"Warning", kMzImageControlTruncate}},
                        1},
        MzImageSaveCase{"PartlyOutsideCancelled",
                        {{Interval(101, 102)}, {Interval(200, 201)}},
                        true,
                        QMessageBox::Cancel,
                        {{"Warning", kMzImageControlTruncate}},
                        0},
        MzImageSaveCase{"WhollyOutside",
                        {{Interval(200, 201)}},
                        true,
                        QMessageBox::Ok,
                        {{"Error", kMzImageControlIncompatible}},
                        0},
        // No spectra group, no mass axis: the user is told, nothing is read from a missing group.
        MzImageSaveCase{"NoSpectraGroupShown",
                        {{Interval(101, 102)}},
                        false,
                        QMessageBox::Ok,
                        {{"Error", kMzImageControlIncompatible}},
                        0}),
    [](const testing::TestParamInfo<MzImageSaveCase>& info) { return std::string(info.param.name); });

TEST_F(MzImageControlTest, ToolTipAndNoDataWarningFollowTheSpectraGroup) {
  // 200 to 201 lies beyond the axis end at 110, so the image has no data as soon as a spectra
  // group is shown.
  images().at(0)->setMzRange({Interval(200, 201)});
  group().setSpectraGroup(nullptr);
  // Without a group the part about spectra and raster is empty, but the line break before the
  // image count stays.
  EXPECT_EQ(control_.getToolTipText(), "\r\nm/z Images: 1");
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    // The warning opens inside this call, so its answer has to be scripted before it.
    group().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Warning");
    EXPECT_EQ(prompts.boxes()[0].text, "One or more m/z images have no data");
  }
  EXPECT_TRUE(control_.getToolTipText().startsWith("Spectra: 4\r\n"));
  bool noData = false;
  // The text is looked for in the labels of the row, so the test does not depend on the object
  // name of the one that shows it.
  for (QLabel* label : control_.findChild<MzImageLegendItem*>()->findChildren<QLabel*>()) {
    if (label->text() == "No Data") noData = true;
  }
  EXPECT_TRUE(noData);
}

TEST_F(MzImageControlTest, FittedBodyHoldsTheRowsAndTheShadedRowIsGrey) {
  addImages(2);
  markImages();
  images().setCurrentIndex(1);
  // The row colours checked below come from the style sheet, which reads the shaded and active
  // properties of the rows.
  control_.setStyleSheet(tavrilab::Stylesheet().getStylesheet());
  control_.resize(360, 400);
  control_.show();
  control_.toggleExpanded();
  tavri::test::finishAnimations(&control_);
  const QSize hint = control_.expandedSizeHint();
  int rows = 0;
  for (MzImageLegendItem* row : control_.findChildren<MzImageLegendItem*>()) rows += row->height();
  // The hint must follow the real row heights, which is why the section is shown and its animation
  // finished before they are summed. The 11 is the fixed remainder beside the button row.
  EXPECT_EQ(hint.height(), button("addButton")->height() + 11 + rows);
  // 20 pixels more than the hint, so that the bottom row is fully inside the picture that is
  // sampled.
  control_.animateItemsHeight(hint.height() + 20);
  tavri::test::finishAnimations(&control_);
  QApplication::processEvents();

  const QImage picture = control_.grab().toImage();
  // Right of each row's widgets lies its bare background: top row white, the middle one shaded
  // and current (the light-blue gradient), the bottom one white.
  const auto background = [&](double centroid) {
    // Samples 4 pixels from the right edge at half the height of the row. The point is mapped to
    // the section because the picture shows the whole section.
    MzImageLegendItem* row = rowShowing(centroid);
    return picture.pixelColor(row->mapTo(&control_, QPoint(row->width() - 4, row->height() / 2)));
  };
  EXPECT_EQ(background(103), QColor("#ffffff"));
  EXPECT_EQ(background(101), QColor("#ffffff"));
  const QColor middle = background(102);
  EXPECT_NE(middle, QColor("#ffffff"));
  // A grey has equal parts of red and blue, so more blue than red shows that the mark of the
  // current row lies over the shading.
  EXPECT_GT(middle.blue(), middle.red());
  images().setCurrentIndex(2);
  const QImage after = control_.grab().toImage();
  QDir().mkpath(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR);
  after.save(QString(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR) + "/MzImageControl.png");
  MzImageLegendItem* row = rowShowing(102);
  // The mark has moved on to the top row, so the middle one now shows its plain shading. The row
  // has not changed its place, which makes the same point valid in the second picture.
  EXPECT_EQ(after.pixelColor(row->mapTo(&control_, QPoint(row->width() - 4, row->height() / 2))), QColor("#f6f6f6"));
}

}  // namespace
