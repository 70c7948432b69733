/*
 * Changes the active spot with and without modifier keys held and checks which spectrum takes it
 * up. Without Shift the current spectrum stays as it is, with Shift it shows the spot, and with
 * Shift and Alt a second spectrum is added for it. A scoped object holds the keys, so the spot has
 * to be set while that object exists.
 */
#include "src/ModelBehavior/ShiftSync.h"

#include <QTest>

#include <gtest/gtest.h>

#include "src/Model/SpectrumModel.h"
#include "tests/src/ModelBehavior/ModelBehaviorTesting.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

// Holds modifier keys down on the window for as long as it exists, as the keyboard tells Qt.
class ShiftSyncTestKeys {
public:
  ShiftSyncTestKeys(QWidget* window, Qt::KeyboardModifiers modifiers) : window_(window), modifiers_(modifiers) {
    QTest::keyPress(window_, Qt::Key_Shift, modifiers_);
  }
  // Releasing with no modifier clears Alt as well, so the next block starts with none held.
  ~ShiftSyncTestKeys() { QTest::keyRelease(window_, Qt::Key_Shift, Qt::NoModifier); }

private:
  QWidget* window_;
  Qt::KeyboardModifiers modifiers_;
};

class ShiftSyncTest : public tavri::test::ModelBehaviorTesting {
protected:
  void SetUp() override {
    ModelBehaviorTesting::SetUp();
    window_->show();
  }
};

TEST_F(ShiftSyncTest, TheActiveSpotShowsOnlyWithShiftAndWithAltInANewSpectrum) {
  openProject();
  auto& spectra = model_.getSpectra();
  SpectrumModel* current = spectra.getCurrentModel();
  ASSERT_NE(current, nullptr);
  model_.setActiveSpot(1);
  EXPECT_EQ(current->getSpot(), tavri::ms::NO_SPOT);
  {
    ShiftSyncTestKeys shift(window_.get(), Qt::ShiftModifier);
    model_.setActiveSpot(2);
    EXPECT_EQ(current->getSpot(), 2u);
  }
  {
    ShiftSyncTestKeys shiftAlt(window_.get(), Qt::ShiftModifier | Qt::AltModifier);
    model_.setActiveSpot(3);
  }
  ASSERT_EQ(spectra.size(), 2u);
  EXPECT_EQ(spectra.getCurrentModel(), current);
  // Still 2: spot 3 went to the added spectrum, and the current one was neither changed nor
  // replaced.
  EXPECT_EQ(current->getSpot(), 2u);
  EXPECT_EQ(spectra.at(1)->getSpot(), 3u);
  EXPECT_FALSE(spectra.at(1)->isNull());
}

TEST_F(ShiftSyncTest, WithoutSpectraAWarningIsShown) {
  tavri::test::ScriptedPrompts prompts;
  // The answer is given before the spot is set, as the warning appears during that call.
  prompts.answer(QMessageBox::Ok);
  ShiftSyncTestKeys shift(window_.get(), Qt::ShiftModifier);
  model_.setActiveSpot(0);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Cannot display Spectrum");
  EXPECT_EQ(prompts.boxes()[0].text, "Could not find spectra. This should not happen!");
  EXPECT_EQ(model_.getSpectra().getCurrentModel()->getSpot(), tavri::ms::NO_SPOT);
}

}  // namespace
