/*
 * Checks both directions of the link between a TransparencyModel and the TransparencyControl built
 * on it, reaching the control's slider and button by object name. The first test changes the model
 * and watches the widgets, the second works the widgets and reads the model back, and then
 * detaches the model.
 */
#include "src/ModelControl/TransparencyControl.h"

#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

#include "Common/SlidableSpinBox.h"
#include "src/Model/TransparencyModel.h"

namespace {

TEST(TransparencyControlTest, ShowsTheModelAndModelChangesNeverEchoBack) {
  TransparencyModel model("transparency", nullptr);
  model.setTransparency(35);
  model.setLinearTransparency(true);
  TransparencyControl control(&model);
  auto* slider = control.findChild<SlidableSpinBox*>("slider");
  auto* button = control.findChild<QToolButton*>("linearTransparencyButton");
  EXPECT_EQ(slider->value(), 35);
  EXPECT_EQ(slider->text(), "Transparency: 35%");
  EXPECT_TRUE(button->isChecked());
  EXPECT_FALSE(button->isEnabled());

  // The spies attach once the control has taken over 35 and the linear flag, so they count only
  // what the two model changes below cause.
  QSignalSpy sliderChanges(slider, QOverload<double>::of(&SlidableSpinBox::valueChanged));
  QSignalSpy buttonChanges(button, &QToolButton::toggled);
  QSignalSpy transparencyChanges(&model, &TransparencyModel::transparencyChanged);
  model.setTransparency(70);
  model.setLinearTransparency(false);
  EXPECT_EQ(slider->value(), 70);
  EXPECT_FALSE(button->isChecked());
  EXPECT_EQ(sliderChanges.count(), 0);
  EXPECT_EQ(buttonChanges.count(), 0);
  EXPECT_EQ(transparencyChanges.count(), 1);
}

TEST(TransparencyControlTest, TheUsersChoicesReachTheModelWithinWholePercent) {
  TransparencyModel model("transparency", nullptr);
  TransparencyControl control(&model);
  auto* slider = control.findChild<SlidableSpinBox*>("slider");
  auto* button = control.findChild<QToolButton*>("linearTransparencyButton");

  struct Case {
    double typed;
    float stored;
  };
  // Each value goes through the slider: 42.4 is stored as 42, 150 stops at 100 and -5 at 0. The
  // last case leaves the model at 0, which the check after the detachment relies on.
  for (const Case& c : std::vector<Case>{{100, 100}, {42.4, 42}, {150, 100}, {-5, 0}}) {
    slider->setValue(c.typed);
    EXPECT_FLOAT_EQ(model.getTransparency(), c.stored) << c.typed;
  }

  control.setLinearTransparencyEnabled(true);
  EXPECT_TRUE(button->isEnabled());
  button->click();
  EXPECT_TRUE(model.isLinearTransparency());

  // Without a model nothing is written anywhere.
  control.setModel(nullptr);
  slider->setValue(10);
  button->click();
  EXPECT_FLOAT_EQ(model.getTransparency(), 0);
  EXPECT_TRUE(model.isLinearTransparency());
}

}  // namespace
