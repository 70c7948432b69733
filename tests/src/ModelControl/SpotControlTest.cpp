/*
 * Drives the spot list widget against a real model and stored project and checks what the user
 * reads: header, row texts and warnings. The model counts spots from 0 and the screen from 1, so
 * spot 5 reads as 6. Tests that read warnings first register the fixture's own notification
 * center, and the one that clears the list queues its answer before the click. The size cases
 * build a small project of their own, because the spot size is declared while the project is
 * built.
 */
#include "src/ModelControl/SpotControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Common/notificationcenter/NotificationCenter.h"
#include "Common/notificationcenter/NotificationWidget.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "src/Model/ModelList.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"
#include "tests/src/ModelControl/FinishAnimations.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

/// 100 spots over two bins; regions A ⊃ B and C hold spot 5, D holds it under E, which does not.
class SpotControlTest : public testing::Test {
protected:
  void SetUp() override {
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100, 101},
                                                std::vector<std::vector<float>>(100, std::vector<float>{1, 2})));
    // The spectra group is read back from the model's storage, so this has to follow setStorage.
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    auto root = model_.getStorage()->getRootRegion();
    auto a = root->createSubRegion("A", tavri::ms::SpotList({4, 5}));
    a->createSubRegion("B", tavri::ms::SpotList({5}));
    root->createSubRegion("C", tavri::ms::SpotList({5, 6}));
    // E holds only spot 7. A search that descends only through regions holding spot 5 never
    // reaches D, while one over all regions would list it.
    auto e = root->createSubRegion("E", tavri::ms::SpotList({7}));
    e->createSubRegion("D", tavri::ms::SpotList({5}));
  }

  QString title(SpotControl& control) { return control.findChild<QLabel*>("objectLabel")->text(); }

  QStringList warnings() {
    // Collects the texts of all notifications now in the center, so a test clears it first to
    // compare against an exact list.
    QStringList texts;
    for (auto* widget : center_.getNotifications()) texts << widget->findChild<QLabel*>("textLabel")->text();
    return texts;
  }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  NotificationCenter center_{nullptr};
};

TEST_F(SpotControlTest, HeaderNamesOnlyTheRegionsOnTheRootPath) {
  SpotControl control(nullptr, &model_);
  EXPECT_EQ(title(control), "Current Spectrum: None");
  model_.setActiveSpot(5);
  // D holds the spot too, but its parent E does not.
  EXPECT_EQ(title(control).toStdString(), "Current Spectrum: 6 (Regions, A, B, C)");
  model_.setActiveSpot(tavri::ms::NO_SPOT);
  EXPECT_EQ(title(control), "Current Spectrum: None");
}

TEST_F(SpotControlTest, TypedNumbersOutsideTheSpotsPostTheWarning) {
  NotificationManager::instance().registerCenter(&center_);
  SpotControl control(nullptr, &model_);
  auto* list = control.findChild<QListWidget*>("listWidget");
  ModelList<SpectrumModel>& spectra = model_.getSpectra();
  // The control may already have given the model a spectrum; the click is needed only when there
  // is none, and either way a row exists to edit.
  if (spectra.isEmpty()) control.findChild<QToolButton*>("addButton")->click();
  ASSERT_GE(list->count(), 1);
  list->setCurrentRow(0);
  SpectrumModel* current = spectra.getCurrentModel();
  ASSERT_NE(current, nullptr);

  // One below the range, no number at all, and one past the 100 spots. Each must leave the model
  // without a spot.
  for (const QString& typed : {QString("0"), QString(), QString("101")}) {
    center_.clear();
    list->item(0)->setText(typed);
    control.onEditFinished();
    EXPECT_EQ(warnings(), QStringList{"Please enter an ID between 1 and 100."}) << typed.toStdString();
    EXPECT_EQ(current->getSpot(), tavri::ms::NO_SPOT);
  }
  // The upper bound is still accepted: 100 on screen becomes index 99, and the row's plain number
  // is replaced by the full text.
  list->item(0)->setText("100");
  control.onEditFinished();
  EXPECT_EQ(current->getSpot(), 99u);
  EXPECT_TRUE(list->item(0)->text().startsWith("Spectrum 100 ("));
}

// A spot number typed into the row's editor keeps every digit typed: one too many is refused
// with the range, not cut to another spot's number.
TEST_F(SpotControlTest, ATypedNumberKeepsEveryDigitAndOneOutsideIsRefusedWithTheRange) {
  NotificationManager::instance().registerCenter(&center_);
  SpotControl control(nullptr, &model_);
  auto* list = control.findChild<QListWidget*>("listWidget");
  if (model_.getSpectra().isEmpty()) control.findChild<QToolButton*>("addButton")->click();
  control.show();
  // The row's rectangle and the mouse events below need a window that is laid out and on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  const QRect row = list->visualItemRect(list->item(0));
  ASSERT_FALSE(row.isEmpty());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  // Item views create their editors as children of the viewport, so the line edit is looked up
  // there after the double click.
  auto* editor = list->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  // Cut to three digits this would read 100, a valid spot, and the mistake would pass unnoticed.
  QTest::keyClicks(editor, "1000000000");
  EXPECT_EQ(editor->text(), "1000000000");
  // Emptied after typing, so that the list checked below holds only what Return brings up.
  center_.clear();
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(warnings(), QStringList{"Please enter an ID between 1 and 100."});
  EXPECT_EQ(model_.getSpectra().getCurrentModel()->getSpot(), tavri::ms::NO_SPOT);
}

TEST_F(SpotControlTest, ClearLeavesOneEmptyCurrentRow) {
  SpotControl control(nullptr, &model_);
  auto* list = control.findChild<QListWidget*>("listWidget");
  model_.setActiveSpot(5);
  control.findChild<QToolButton*>("addButton")->click();
  control.findChild<QToolButton*>("addButton")->click();
  EXPECT_EQ(list->count(), static_cast<int>(model_.getSpectra().size()));
  EXPECT_TRUE(list->item(0)->text().startsWith("Spectrum 6 ("));

  tavri::test::ScriptedPrompts prompts;
  // Queued before the click, because the question is asked while the click is being handled.
  prompts.answer(QMessageBox::Yes);
  control.findChild<QToolButton*>("clearButton")->click();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "Do you really want to clear all spectra?");
  EXPECT_EQ(prompts.boxes()[0].defaultButton, QMessageBox::Yes);
  // Clearing does not leave the list empty: one row without a spot remains, matched by one model.
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "No Spectrum");
  EXPECT_EQ(model_.getSpectra().size(), 1u);

  // Unchecking a row hides only its model.
  list->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(model_.getSpectra().at(0)->isVisible());
}

// One spot size and the row text expected for it; the name becomes the suffix of the test's name.
struct SpotControlSizeCase {
  const char* name;
  double spotSize;  // µm, as the data set declares it
  const char* row;  // for spot index 4
};

class SpotControlSize : public testing::TestWithParam<SpotControlSizeCase> {};

// The data set's own spot size, not the size of a 3-D registration the project lacks.
TEST_P(SpotControlSize, ARowNamesItsSpotAndTheSpotSizeOfTheDataSet) {
  tavri::test::TempDir folder;
  tavri::ms::storage::hdf5::Hdf5StorageBuilder builder(folder.file("p.tvl"), {100, 101}, 9, "Spectra", false);
  builder.addRaster(tavri::ms::TransformMatrix(), {GetParam().spotSize, GetParam().spotSize});
  // Nine spots fill a 3 by 3 raster row by row: k = 4 gives column 1, row 1, the middle one.
  for (std::uint64_t k = 0; k < 9; ++k) builder.addSpectrum(0, k % 3, k / 3, {}, {1, 2});
  tavri::NoCallback callback;
  TavriLabModel model("Model", nullptr);
  model.setStorage(builder.build(callback));
  model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
  ASSERT_EQ(model.getRegistration(), nullptr) << "a project of one registration";

  SpotControl control(nullptr, &model);
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  model.setActiveSpot(4);
  // The section opens at a click on its header; then its buttons can be pressed.
  QTest::mouseClick(&control, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  // The opening has to reach its end before the button has its final place and size, which the
  // mouse click below relies on.
  tavri::test::finishAnimations(&control);
  auto* add = control.findChild<QToolButton*>("addButton");
  ASSERT_TRUE(add->isVisible() && add->width() > 0 && add->height() > 0);
  // Counted beforehand because the control may already have added a spectrum, so only the
  // difference of one is certain.
  const std::size_t before = model.getSpectra().size();
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_EQ(model.getSpectra().size(), before + 1);
  auto* list = control.findChild<QListWidget*>("listWidget");
  ASSERT_GE(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8(GetParam().row));
}

// The sizes cover whole numbers shown as they are and one of seven digits: 1234567 is rounded to
// six significant digits and reads 1.23457e+06.
INSTANTIATE_TEST_SUITE_P(Sizes, SpotControlSize,
                         testing::Values(SpotControlSizeCase{"hundred", 100, "Spectrum 5 (100\u00b5m)"},
                                         SpotControlSizeCase{"twenty", 20, "Spectrum 5 (20\u00b5m)"},
                                         SpotControlSizeCase{"sixDigits", 1234567, "Spectrum 5 (1.23457e+06\u00b5m)"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
