#include "src/ModelControl/LabelsControl.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Storage/StorageObjectComboBox.h"
#include "src/Model/LabelsModel.h"
#include "tavri/ms/ObjectName.h"
#include "tests/src/ModelControl/SidePanelProject.h"

namespace {

class LabelsControlTest : public tavri::test::SidePanelProject {
protected:
  void SetUp() override {
    SidePanelProject::SetUp();
    control_ = std::make_unique<LabelsControl>(nullptr, nullptr);
    control_->setLabelsModel(&model_.getLabelsModel());
    control_->resize(400, 600);
    control_->show();
  }
  // The tool tip the header shows when the mouse enters its icon.
  QString toolTip() {
    // Only the icon shows the tip; a tip already shown takes the new text at once.
    for (QLabel* label : control_->findChildren<QLabel*>()) {
      QEvent enter(QEvent::Enter);
      QApplication::sendEvent(label, &enter);
    }
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
  LabelsModel& labels() { return model_.getLabelsModel(); }

  std::unique_ptr<LabelsControl> control_;
};

TEST_F(LabelsControlTest, ToolTipTellsTheKindAndFollowsSplitsAndUndo) {
  EXPECT_EQ(toolTip(), "");
  showTree();
  EXPECT_EQ(toolTip(), "Type: Interactive (expandable)\r\nClasses: 4");
  labels().expand(1);
  EXPECT_EQ(toolTip(), "Type: Interactive (expandable)\r\nClasses: 5");
  labels().undo();
  EXPECT_EQ(toolTip(), "Type: Interactive (expandable)\r\nClasses: 4");
  labels().setLabels(static_);
  EXPECT_EQ(toolTip(), "Type: Static\r\nClasses: 4");
}

TEST_F(LabelsControlTest, TheChooserFollowsTheModelAndTheProject) {
  StorageObjectComboBox* chooser = control_->getObjectComboBox();
  labels().setLabels(static_);
  ASSERT_NE(chooser->getCurrentObject(), nullptr);
  EXPECT_EQ(chooser->getCurrentObject()->getId(), static_->getId());

  // Choosing an entry shows it; the empty entry shows no labels and disables the dendrogram.
  control_->onObjectChanged(tree_);
  EXPECT_TRUE(labels().isInteractive());
  control_->onObjectChanged(nullptr);
  EXPECT_EQ(labels().getLabels(), nullptr);
  EXPECT_FALSE(control_->findChild<QWidget*>("contentWidget")->isEnabled());

  // A new labels object joins the chooser without a refill and can be chosen at once.
  auto added = addStaticLabels("Added", std::vector<std::uint64_t>(100, 0), {});
  control_->onStorageUpdated(added->getId(), "Labels", TavriLabModel::ADDED);
  labels().setLabels(added);
  ASSERT_NE(chooser->getCurrentObject(), nullptr);
  EXPECT_EQ(chooser->getCurrentObject()->getId(), added->getId());
}

}  // namespace
