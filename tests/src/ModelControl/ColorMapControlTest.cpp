/*
 * Drives the colour map chooser from both sides: through its combo box, as a user would, and
 * through the model it is bound to. Choices must reach the bound model, and model changes must
 * move the combo box without coming back as a second change. The helpers find the combo box by
 * object name and read map names from the rows' user data, not from the displayed text. Dialogs
 * are answered by scripted prompts, which have to exist before the step that opens one.
 */
#include "src/ModelControl/ColorMapControl.h"

#include <QColor>
#include <QComboBox>
#include <QSignalSpy>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "src/Model/ColorMapModel.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

QStringList colorMapControlTestRows(ColorMapControl& control) {
  auto* combo = control.findChild<QComboBox*>("comboBox");
  QStringList names;
  for (int i = 0; i < combo->count(); ++i) names << combo->itemData(i, Qt::UserRole).toString();
  return names;
}

QString colorMapControlTestCurrent(ColorMapControl& control) {
  auto* combo = control.findChild<QComboBox*>("comboBox");
  return combo->currentIndex() < 0 ? QString() : combo->currentData(Qt::UserRole).toString();
}

// An unknown name makes findData return -1, which clears the selection; choosing the row that is
// already current sends no signal.
void colorMapControlTestChoose(ColorMapControl& control, const QString& name) {
  auto* combo = control.findChild<QComboBox*>("comboBox");
  combo->setCurrentIndex(combo->findData(name, Qt::UserRole));
}

// The expected picture comes from a fresh model set directly, so a comparison tests the values the
// control passed on and not the drawing itself.
QImage colorMapControlTestPreview(const QString& name, double hue, double saturation) {
  ColorMapModel reference("reference", nullptr);
  reference.setColorMap(name, hue, saturation);
  return reference.createPixmap(32, 16).toImage();
}

const QStringList kColorMapControlTestNames = {"Jet",          "Viridis",        "Heat",          "Cool to Warm",
                                               "Hot",          "Rastovue",       "Grayscale",     "Gradient Red",
                                               "Gradient Green", "Gradient Blue", "Gradient Custom"};

TEST(ColorMapControlTest, OffersTheElevenMapsAndManualOnlyWhileManualColoursExist) {
  ColorMapModel model("map", nullptr);
  ColorMapControl control;
  EXPECT_EQ(colorMapControlTestRows(control), kColorMapControlTestNames);
  control.setModel(&model);
  EXPECT_EQ(colorMapControlTestCurrent(control), "Jet");
  EXPECT_EQ(colorMapControlTestRows(control), kColorMapControlTestNames);

  model.setManualColors({Qt::red, Qt::blue});
  EXPECT_EQ(colorMapControlTestRows(control), kColorMapControlTestNames + QStringList{"Manual"});
  auto* view = qobject_cast<QTreeWidget*>(control.findChild<QComboBox*>("comboBox")->view());
  ASSERT_NE(view, nullptr);
  // Row 11 is the twelfth, after the eleven fixed maps; column 0 holds the icon and column 1 the
  // name.
  EXPECT_EQ(view->topLevelItem(11)->text(1), "Manual");
  EXPECT_FALSE(view->topLevelItem(11)->icon(0).isNull());

  model.setColorMap("Manual", 0, 0);
  EXPECT_EQ(colorMapControlTestCurrent(control), "Manual");
  // Losing the current "Manual" row neither opens a dialog nor changes the model.
  tavri::test::ScriptedPrompts prompts;
  model.setManualColors({});
  EXPECT_EQ(colorMapControlTestRows(control), kColorMapControlTestNames);
  EXPECT_TRUE(prompts.asked().empty());
  EXPECT_EQ(model.getColorMapName(), "Manual");
  EXPECT_EQ(colorMapControlTestCurrent(control), QString());

  // A model that comes with manual colours shows the row at once.
  ColorMapModel manual("manual", nullptr);
  manual.setManualColors({Qt::green});
  ColorMapControl other;
  other.setModel(&manual);
  EXPECT_EQ(colorMapControlTestRows(other).last(), "Manual");
}

TEST(ColorMapControlTest, ModelChangesNeverEchoBack) {
  ColorMapModel model("map", nullptr);
  ColorMapControl control;
  control.setModel(&model);
  QSignalSpy changes(&model, &ColorMapModel::colorMapChanged);
  QSignalSpy comboChanges(control.findChild<QComboBox*>("comboBox"),
                          QOverload<int>::of(&QComboBox::currentIndexChanged));
  model.setColorMap("Viridis", 0, 0);
  EXPECT_EQ(colorMapControlTestCurrent(control), "Viridis");
  // The one change is the call itself; an echo from the control would make it two.
  EXPECT_EQ(changes.count(), 1);
  // The row moved, yet the combo box sent no index change that could be taken for a user's choice.
  EXPECT_EQ(comboChanges.count(), 0);

  // A name that is not offered leaves no current row.
  model.setColorMap("viridis", 0, 0);
  EXPECT_EQ(colorMapControlTestCurrent(control), QString());
  // The model takes the name as given, but "viridis" does not match the row "Viridis", as case
  // counts.
  EXPECT_EQ(changes.count(), 2);
}

TEST(ColorMapControlTest, ChoosingAMapSetsItOnTheBoundModelOnly) {
  ColorMapModel model("map", nullptr);
  ColorMapControl control;
  colorMapControlTestChoose(control, "Hot");
  // No model is bound yet, so the choice goes nowhere and the default stays.
  EXPECT_EQ(model.getColorMapName(), "Jet");

  control.setModel(&model);
  QSignalSpy changes(&model, &ColorMapModel::colorMapChanged);
  colorMapControlTestChoose(control, "Grayscale");
  EXPECT_EQ(model.getColorMapName(), "Grayscale");
  EXPECT_EQ(changes.count(), 1);

  // A model no longer bound is left alone.
  ColorMapModel second("second", nullptr);
  control.setModel(&second);
  model.setColorMap("Heat", 0, 0);
  // Jet is the second model's default; Heat here would mean the control still follows the first
  // model.
  EXPECT_EQ(colorMapControlTestCurrent(control), "Jet");
}

TEST(ColorMapControlTest, GradientCustomTakesTheDialogsColourAndACancelGivesHueAndSaturationZero) {
  ColorMapModel model("map", nullptr);
  ColorMapControl control;
  control.setModel(&model);
  auto* combo = control.findChild<QComboBox*>("comboBox");
  const int custom = combo->findData("Gradient Custom", Qt::UserRole);

  struct Case {
    QColor answer;
    double hue;
    double saturation;
  };
  // Qt hues run to 359 and saturations to 255, so this colour becomes hue 30/359, about 0.084, and
  // saturation 200/255, about 0.784.
  const QColor orange = QColor::fromHsv(30, 200, 255);
  const std::vector<Case> cases = {
      {orange, 30 / 359.0, 200 / 255.0},
      {QColor(), 0, 0},                    // cancelled
      {QColor(128, 128, 128), -1 / 359.0, 0},  // grey has no hue
  };
  for (const Case& c : cases) {
    // Without going back to Jet the custom row would already be current in the second round, so no
    // index change would follow and no dialog would open.
    model.setColorMap("Jet", 0, 0);
    tavri::test::ScriptedPrompts prompts;
    prompts.answerColor(c.answer);
    combo->setCurrentIndex(custom);
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(model.getColorMapName(), "Gradient Custom");
    const QImage expected = colorMapControlTestPreview("Gradient Custom", c.hue, c.saturation);
    EXPECT_EQ(model.createPixmap(32, 16).toImage(), expected);
    // Images of different formats compare unequal, so the icon's image is converted first.
    EXPECT_EQ(combo->itemIcon(custom).pixmap(32, 16).toImage().convertToFormat(expected.format()), expected);
  }
}

}  // namespace
