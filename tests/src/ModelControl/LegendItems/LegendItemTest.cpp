/*
 * Checks the legend row widget and two of its subclasses, the component analysis row and the m/z
 * image row, by operating their buttons and changing the models behind them. Button actions must
 * reach the models, while changes in a model must update the row without being sent back. Each
 * test builds its own row, finds the child widgets by object name, and declares the models before
 * the row so that they outlive it.
 */
#include "src/ModelControl/LegendItems/LegendItem.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

#include "src/Model/ColorMapModel.h"
#include "src/Model/ComponentAnalysisImageModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ModelControl/LegendItems/ComponentAnalysisLegendItem.h"
#include "src/ModelControl/LegendItems/MzImageLegendItem.h"
#include "tests/src/ModelControl/FinishAnimations.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

// sendEvent delivers at once and does not take ownership, so the event can live on the stack and
// its effect can be checked on the next line.
void legendItemTestSend(QObject* target, QEvent::Type type) {
  QEvent event(type);
  QCoreApplication::sendEvent(target, &event);
}

// A row whose button slots count their calls, as the image rows' overrides act on them.
class LegendItemTestCountingRow : public LegendItem {
public:
  // The overrides are reached by virtual dispatch: this class has no Q_OBJECT macro, so the
  // connected slot is the one LegendItem declares. A second connection would show up as a count of
  // 2.
  void on_removeButton_clicked() override { ++removals; }
  void on_visibleButton_toggled(bool checked) override { toggles.push_back(checked); }
  int removals = 0;
  std::vector<bool> toggles;
};

// The form connects the row's button slots by name: one click runs the subclass's slot once.
TEST(LegendItemTest, EachClickRunsTheRowsOverrideOnce) {
  LegendItemTestCountingRow row;
  row.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
  auto* remove = row.findChild<QToolButton*>("removeButton");
  auto* visible = row.findChild<QToolButton*>("visibleButton");
  // A mouse click on a hidden or empty button would hit nothing and look like a missing
  // connection, so both conditions are checked first.
  ASSERT_TRUE(remove->isVisible() && visible->isVisible());
  ASSERT_FALSE(remove->size().isEmpty());
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(row.removals, 1);
  QTest::mouseClick(visible, Qt::LeftButton);
  QTest::mouseClick(visible, Qt::LeftButton);
  EXPECT_EQ(row.toggles, std::vector<bool>({true, false}));
}

TEST(LegendItemTest, EditButtonLabelAndHoverFollowTheRules) {
  LegendItem item;
  auto* edit = item.findChild<QToolButton*>("editButton");
  auto* label = item.findChild<QLabel*>("label");
  item.show();
  EXPECT_FALSE(edit->isVisible());
  // A null layout counts as having nothing to edit, so the button stays hidden until a real layout
  // arrives. Even then the edit area starts closed, with a maximum height of 0.
  item.setEditLayout(nullptr);
  EXPECT_FALSE(edit->isVisible());
  item.setEditLayout(new QVBoxLayout());
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(item.findChild<QWidget*>("editWidget")->maximumHeight(), 0);

  item.setLabelText("");
  EXPECT_FALSE(label->isVisible());
  item.setLabelText("m/z 500");
  EXPECT_TRUE(label->isVisible());
  // The colour ends up as hex in the style sheet: 255, 0, 16 becomes #ff0010.
  item.setLabelColor(QColor(255, 0, 16));
  EXPECT_EQ(label->styleSheet(), "QLabel { color : #ff0010; }");

  EXPECT_TRUE(item.property("legendItem").toBool());
  EXPECT_FALSE(item.property("alternatingLegendItem").toBool());
  legendItemTestSend(&item, QEvent::Enter);
  EXPECT_TRUE(item.styleSheet().contains("#b9d7fc"));
  legendItemTestSend(&item, QEvent::Leave);
  EXPECT_TRUE(item.styleSheet().isEmpty());
  // The current row keeps its look.
  item.setProperty("activeLegendItem", true);
  // The Enter event that coloured the row before must leave the style sheet empty now that the row
  // is marked as active.
  legendItemTestSend(&item, QEvent::Enter);
  EXPECT_TRUE(item.styleSheet().isEmpty());
}

TEST(LegendItemTest, EditAreaOpensAndCloses) {
  LegendItem item;
  auto* editLayout = new QVBoxLayout();
  auto* content = new QLabel("content");
  content->setMinimumHeight(40);
  editLayout->addWidget(content);
  item.setEditLayout(editLayout);
  item.show();
  auto* editWidget = item.findChild<QWidget*>("editWidget");
  item.findChild<QToolButton*>("editButton")->click();
  // Opening and closing are animated, so the heights are final only after the animations have been
  // moved to their end.
  tavri::test::finishAnimations(&item);
  // The open area is as high as its size hint, at least the 40 pixels of the content, and the
  // row's minimum height grows from 30 to 60; closing restores both.
  EXPECT_EQ(editWidget->maximumHeight(), editWidget->sizeHint().height());
  EXPECT_GE(editWidget->maximumHeight(), 40);
  EXPECT_EQ(item.minimumHeight(), 60);
  item.findChild<QToolButton*>("editButton")->click();
  tavri::test::finishAnimations(&item);
  EXPECT_EQ(editWidget->maximumHeight(), 0);
  EXPECT_EQ(item.minimumHeight(), 30);
}

TEST(LegendItemTest, ComponentRowShowsAndHidesImageAndSpectrumTogether) {
  ComponentAnalysisImageModel image("component", nullptr);
  SpectrumModel spectrum("loading", nullptr, QColor(20, 120, 220));
  // The label must show the name given here and not the "loading" from the constructor. The colour
  // 20, 120, 220 appears there as #1478dc.
  spectrum.setSpectrum("Component 1", SpectrumModel::Vector(2, 1.0), SpectrumModel::Vector(2, 3.0));
  ComponentAnalysisLegendItem item(&image, &spectrum);
  auto* visible = item.findChild<QToolButton*>("visibleButton");
  auto* label = item.findChild<QLabel*>("label");
  EXPECT_EQ(label->text(), "Component 1");
  EXPECT_EQ(label->styleSheet(), "QLabel { color : #1478dc; }");
  // The row has not been shown yet, so isVisible would be false for every child; isVisibleTo tells
  // whether a child would appear together with the row.
  EXPECT_FALSE(item.findChild<QToolButton*>("removeButton")->isVisibleTo(&item));
  EXPECT_TRUE(item.findChild<QToolButton*>("editButton")->isVisibleTo(&item));

  QSignalSpy clicks(&item, &LegendItem::mouseClicked);
  visible->click();
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(image.getTransparencyModel()->isVisible());
  EXPECT_FALSE(spectrum.isVisible());
  visible->click();
  EXPECT_TRUE(image.getTransparencyModel()->isVisible());
  EXPECT_TRUE(spectrum.isVisible());

  // A model change moves the button without travelling back.
  QSignalSpy toggles(visible, &QToolButton::toggled);
  // A checked button means hidden. The button follows the image silently, with no toggled signal,
  // so the spectrum stays visible; with the signal it would be hidden as well.
  image.getTransparencyModel()->setVisible(false);
  EXPECT_TRUE(visible->isChecked());
  EXPECT_EQ(toggles.count(), 0);
  EXPECT_TRUE(spectrum.isVisible());

  // The colour dialog's choice reaches the spectrum and from there the label; the same colour
  // changes nothing.
  QSignalSpy colors(&spectrum, &ColorAndVisibilityModel::colorChanged);
  {
    // The braces end this prompt script before the next one is created.
    tavri::test::ScriptedPrompts prompts;
    prompts.answerColor(QColor(200, 10, 10));
    item.onColorButtonClicked();
    ASSERT_EQ(prompts.asked().size(), 1u);
  }
  EXPECT_EQ(spectrum.getColor(), QColor(200, 10, 10));
  EXPECT_EQ(label->styleSheet(), "QLabel { color : #c80a0a; }");
  {
    // Accepted with the colour it opened with.
    tavri::test::ScriptedPrompts prompts;
    prompts.answerDialog<QColorDialog>([](QColorDialog& dialog) { dialog.accept(); });
    item.onColorButtonClicked();
  }
  // Two dialogs were accepted, but just the first brought a new colour, so the signal came once.
  EXPECT_EQ(colors.count(), 1);

  // The row's colour map is the image's.
  image.getColorMapModel()->setColorMap("Hot", 0, 0);
  item.resize(400, 40);
  item.setAlternating(true);
  item.show();
  const QImage picture = item.grab().toImage();
  QDir().mkpath(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR);
  picture.save(QString(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR) + "/ComponentAnalysisLegendItem.png");
  auto* combo = item.findChild<QWidget*>("comboBox");
  ASSERT_NE(combo, nullptr);
  // The probe sits 6 pixels from the combo box's left edge at half its height, mapped to the row's
  // coordinates because the picture shows the whole row.
  const QPoint swatch = combo->mapTo(&item, QPoint(6, combo->height() / 2));
  // The "Hot" strip starts dark red.
  const QColor probed = picture.pixelColor(swatch);
  EXPECT_GT(probed.red(), probed.green());
  EXPECT_GT(probed.red(), probed.blue());
}

TEST(LegendItemTest, MzRowShowsItsIntervalAndEditsReachTheModel) {
  MzImageModel model("image", nullptr);
  // The layer is hidden before the row exists, so the constructor has to read the state and start
  // with a checked button.
  model.getTransparencyModel()->setVisible(false);
  MzImageLegendItem item(&model);
  EXPECT_FALSE(item.findChild<QLabel*>("label")->isVisibleTo(&item));
  EXPECT_FALSE(item.findChild<QToolButton*>("removeButton")->isVisibleTo(&item));
  EXPECT_TRUE(item.findChild<QToolButton*>("visibleButton")->isChecked());

  EXPECT_TRUE(item.showMzRanges({MzImageModel::Interval(499.5, 500.5)}, false));
  EXPECT_TRUE(item.showMzRanges({}, true));

  item.on_removeButton_clicked();
  EXPECT_TRUE(model.getMzRange().empty());
  // Removing has just emptied the range, so the single interval found below must come from this
  // edit, which also makes the hidden layer visible again.
  item.onCentroidandWidthValueEdited();
  EXPECT_TRUE(model.getTransparencyModel()->isVisible());
  ASSERT_EQ(model.getMzRange().size(), 1u);
}

}  // namespace
