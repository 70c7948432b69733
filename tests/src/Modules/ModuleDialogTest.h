#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "src/Model/SpectraGroupModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/TransformMatrix.h"
#include "tests/src/Modules/ModuleTestProject.h"
#include "tests/src/Modules/TaskReports.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

/// A text as a test name: its letters and digits.
inline std::string moduleDialogTestName(const std::string& text) {
  std::string name;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

/// One analysis dialog over the fixture's project, with the prompts answered by the test and
/// the tasks and their reports recorded.
template <typename Dialog>
class ModuleDialogTest : public ModuleTestProject {
protected:
  template <typename Widget>
  static Widget& childOf(QWidget& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
  }
  template <typename Widget>
  Widget& child(const char* name) {
    return childOf<Widget>(dialog_, name);
  }
  /// Clicks the visible radio button.
  void clickRadio(const char* name) {
    auto& button = child<QRadioButton>(name);
    ASSERT_TRUE(button.isVisible() && button.height() > 0) << name;
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button.height() / 2));
    ASSERT_TRUE(button.isChecked()) << name;
  }
  /// Types the value into the visible spin box of the dialog.
  static void typeInto(QSpinBox& box, int value) {
    ASSERT_TRUE(box.isVisible() && box.height() > 0) << box.objectName().toStdString();
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&box, QString::number(value));
    ASSERT_EQ(box.value(), value);
  }
  /// Presses OK and expects a refusal that keeps the dialog open and schedules nothing: the
  /// error box with the text, or (for a null error) the red frame on the named widget and no box.
  void pressOkExpectingRefusal(const char* error, const char* framed = nullptr) {
    if (error) prompts_.answer(QMessageBox::Ok);
    const std::size_t before = tasks_.scheduled().size();
    pressOk(dialog_);
    EXPECT_EQ(tasks_.scheduled().size(), before);
    EXPECT_TRUE(dialog_.isVisible());
    if (error) {
      ASSERT_EQ(prompts_.asked().size(), 1u);
      EXPECT_EQ(prompts_.asked()[0].kind, ScriptedPrompts::Kind::Critical);
      EXPECT_EQ(prompts_.asked()[0].title, "Error occured");
      EXPECT_EQ(prompts_.asked()[0].text, error);
      return;
    }
    EXPECT_TRUE(prompts_.asked().empty());
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(child<QWidget>(framed).styleSheet(),
              QString("#%0 {border-style: solid; border-width: 3px; border-color: red;}#%0 *{margin: 3px;}").arg(framed));
    // The frame is said in words: in the input's tool tip and in the line above "Save As".
    const QString why = child<QWidget>(framed).toolTip();
    EXPECT_FALSE(why.isEmpty()) << framed;
    auto& said = child<QLabel>("invalidInputLabel");
    EXPECT_TRUE(said.isVisible() && said.height() > 0) << framed;
    EXPECT_TRUE(said.text().split('\n').contains(why)) << said.text().toStdString() << " / " << why.toStdString();
  }
  /// The right half of the spots as the root's region "R", beside A, the left half.
  std::shared_ptr<ms::Region> addRightHalf() {
    std::vector<std::uint64_t> right;
    for (std::uint64_t spot = 0; spot < kSide * kSide; ++spot) {
      if (spot % kSide >= kSide / 2) right.push_back(spot);
    }
    return storage_->getRootRegion()->createSubRegion("R", ms::SpotList(right));
  }
  /// Replaces the fixture's project by one of its own, its spots in one region "All".
  void openProject(const std::string& name, const std::vector<double>& axis, const std::vector<std::vector<float>>& spectra) {
    std::vector<SpotPlace> places;
    for (std::uint64_t spot = 0; spot < spectra.size(); ++spot) places.push_back({0, spot, 0});
    model_.setStorage(buildProjectAt(folder_.file(name), axis, spectra, places, {ms::TransformMatrix()}));
    std::vector<std::uint64_t> spots(spectra.size());
    std::iota(spots.begin(), spots.end(), 0);
    model_.getStorage()->getRootRegion()->createSubRegion("All", ms::SpotList(spots));
    // The builder names every project's spectra group alike: the model must let go of the old one.
    model_.getSpectraGroupModel().setSpectraGroup(nullptr);
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
  }
  /// openProject with the fixture's mass axis over five spots on a baseline of 1: four with a
  /// peak of height 10 at bin 100 (m/z 150), the fifth with one of height 30 at the bin given.
  void openFourAndOneProject(std::uint64_t fifthPeakBin) {
    std::vector<double> axis;
    for (std::uint64_t bin = 0; bin < kBins; ++bin) axis.push_back(100.0 + 0.5 * static_cast<double>(bin));
    std::vector<std::vector<float>> spectra;
    for (int spot = 0; spot < 5; ++spot) {
      std::vector<float> spectrum(kBins);
      const double centre = spot < 4 ? 100.0 : static_cast<double>(fifthPeakBin);
      const double height = spot < 4 ? 10 : 30;
      for (std::uint64_t bin = 0; bin < kBins; ++bin) {
        const double offset = static_cast<double>(bin) - centre;
        spectrum[bin] = static_cast<float>(1.0 + height * std::exp(-offset * offset / 8.0));
      }
      spectra.push_back(spectrum);
    }
    openProject("four-and-one.tvl", axis, spectra);
  }
  /// Presses OK on the dialog; the one task it scheduled, once it ran (null and a failure when
  /// it scheduled none).
  template <typename TaskType>
  std::shared_ptr<TaskType> runFrom(QDialog& dialog) {
    const std::size_t before = tasks_.scheduled().size();
    pressOk(dialog);
    const auto scheduled = tasks_.scheduled();
    EXPECT_EQ(scheduled.size(), before + 1);
    if (scheduled.size() != before + 1) return nullptr;
    tasks_.waitFinished(scheduled.back());
    auto task = std::dynamic_pointer_cast<TaskType>(scheduled.back());
    EXPECT_NE(task, nullptr);
    return task;
  }

  ScriptedPrompts prompts_;
  TaskRecorder tasks_;
  TaskReports reports_;
  Dialog dialog_{&model_, nullptr};
};

}  // namespace tavri::test
