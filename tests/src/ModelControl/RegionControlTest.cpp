#include "src/ModelControl/RegionControl.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QToolTip>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/TaskProcessor.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/ObjectName.h"
#include "tests/src/Model/RegionTestProject.h"
#include "tests/src/ModelControl/SidePanelProject.h"
#include "tests/support/gui/ModalBoxAnswerer.h"

namespace {

class RegionControlTest : public tavri::test::SidePanelProject {
protected:
  void SetUp() override {
    SidePanelProject::SetUp();
    control_ = std::make_unique<RegionControl>();
    control_->setRegionModelList(&model_.getRegions());
    control_->setPreviewRegionModelList(&model_.getSelectedRegions());
    control_->resize(400, 500);
    control_->show();
  }
  // The header's title.
  QString title() {
    for (QLabel* label : control_->findChildren<QLabel*>()) {
      if (label->text().startsWith("Regions:")) return label->text();
    }
    return QString();
  }
  // The tool tip the header shows when the mouse enters its icon.
  QString toolTip() {
    for (QLabel* label : control_->findChildren<QLabel*>()) {
      QEvent enter(QEvent::Enter);
      QApplication::sendEvent(label, &enter);
    }
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
  RegionTreeWidget* tree() { return control_->findChild<RegionTreeWidget*>("regionTreeWidget"); }
  QToolButton* button(const char* name) { return control_->findChild<QToolButton*>(name); }

  std::unique_ptr<RegionControl> control_;
};

TEST_F(RegionControlTest, LoadedRegionsNameTheHeaderAndASharedSpotCountsOnce) {
  EXPECT_EQ(title(), "Regions:");
  EXPECT_TRUE(control_->isExpanded()) << "the first show opens the section";
  EXPECT_TRUE(button("tagButton")->isEnabled());
  EXPECT_TRUE(button("attributeSettings")->isEnabled());

  control_->onRegionCheckStateChanged(a_, true);
  control_->onRegionCheckStateChanged(c_, true);
  ASSERT_EQ(model_.getRegions().size(), 2u);
  EXPECT_EQ(title(), "Regions: A, C");
  EXPECT_EQ(toolTip(), "Visible Regions:\r\nA: 10 Spectra\r\nC: 11 Spectra\r\nTotal Spectra: 20");

  // Checking a region that is loaded already unloads it.
  control_->onRegionCheckStateChanged(a_, true);
  ASSERT_EQ(model_.getRegions().size(), 1u);
  EXPECT_EQ(title(), "Regions: C");

  button("hideAllButton")->click();
  EXPECT_EQ(model_.getRegions().size(), 0u);
  EXPECT_EQ(title(), "Regions: ");
  EXPECT_EQ(toolTip(), "Visible Regions:\r\nTotal Spectra: 0");
}

TEST_F(RegionControlTest, TheSelectionBecomesThePreviewAndAttributeRowsCannotBeSaved) {
  EXPECT_FALSE(button("saveButton")->isEnabled());
  EXPECT_FALSE(button("colorButton")->isEnabled());
  tree()->setSelected({a_, b_});
  control_->onSelectedRegionsChanged(tree()->getSelectedRegions());
  ASSERT_EQ(model_.getSelectedRegions().size(), 2u);
  EXPECT_EQ(model_.getSelectedRegions().at(0)->getRegion()->getId(), a_->getId());
  EXPECT_TRUE(button("saveButton")->isEnabled());
  EXPECT_TRUE(button("colorButton")->isEnabled());

  button("unSelectAllButton")->click();
  EXPECT_TRUE(model_.getSelectedRegions().isEmpty());
  EXPECT_FALSE(button("colorButton")->isEnabled());

  const auto attribute = storage_->addAttributeRegion(tavri::ms::ObjectName("Grade"), 0);
  const auto value = storage_->addAttributeValueRegion(*attribute, tavri::ms::ObjectName("High"));
  control_->onSelectedRegionsChanged({value});
  EXPECT_FALSE(button("saveButton")->isEnabled()) << "attribute rows are not saved as a region";
  EXPECT_TRUE(button("colorButton")->isEnabled());
}

TEST_F(RegionControlTest, TheHeaderMenuLeavesOutAnAttributeWithoutColumn) {
  const auto known = storage_->addAttributeRegion(tavri::ms::ObjectName("Grade"), 0);
  model_.getViewAttributeSync().addAttribute(known);
  const auto unknown = storage_->addAttributeRegion(tavri::ms::ObjectName("Stray"), 0);
  // The project announced both; the second is taken out of the synchroniser again.
  model_.getViewAttributeSync().onStorageObjectRemoved(unknown->getId(), "AttributeRegion");
  ASSERT_GE(model_.getViewAttributeSync().indexOfAttribute(*known), 0);
  ASSERT_EQ(model_.getViewAttributeSync().indexOfAttribute(*unknown), -1);

  control_->showRegionTreeHeaderContextMenu(QPoint(10, 10));
  auto* menu = control_->findChild<QMenu*>("HeaderContextMenu");
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) texts.push_back(action->text());
  EXPECT_FALSE(texts.contains("Stray"));
  EXPECT_TRUE(texts.contains("Grade"));
  menu->close();
}

TEST_F(RegionControlTest, MovingIsRefusedWhileTasksRunForNestedSelectionsAndForTheRoot) {
  const auto inner = a_->createSubRegion("Inner", tavri::ms::SpotList{1, 2});
  tree()->updateTree();
  struct Refusal {
    std::vector<tavri::ms::AbstractRegionPtr> selection;
    bool task;
    const char* title;
    const char* text;
  };
  const std::vector<Refusal> refusals{
      {{a_, inner}, false, "Warning", "Moving regions together with their subregions is not supported"},
      {{storage_->getRootRegion()}, false, "Error", "The root Region cannot be moved"},
      {{a_}, true, "Warning", "Moving regions is not supported while tasks are running"}};
  for (const Refusal& refusal : refusals) {
    tree()->setSelected(refusal.selection);
    ASSERT_EQ(tree()->getSelectedRegions().size(), refusal.selection.size()) << refusal.text;
    tavri::test::ModalBoxAnswerer boxes;
    {
      std::unique_ptr<tavri::test::WorkerGate> gate;
      if (refusal.task) gate = std::make_unique<tavri::test::WorkerGate>();
      control_->onMoveToNewRegion();
    }
    // The opened gate lets its task end; later tests find the processor idle.
    tavri::test::runEventsUntil([] {
      return !TaskProcessor::instance().hasCurrentTask() && TaskProcessor::instance().getQueuedTaskCount() == 0;
    });
    ASSERT_EQ(boxes.boxes().size(), 1u) << refusal.text;
    EXPECT_EQ(boxes.boxes()[0].title, refusal.title);
    EXPECT_EQ(boxes.boxes()[0].text, refusal.text);
  }
  EXPECT_EQ(inner->getParent()->getId(), a_->getId());
}

TEST_F(RegionControlTest, NewRegionFromTheSelectionUnitesTheSpotsAndIsLoaded) {
  tree()->setSelected({a_, c_});
  tavri::test::SidePanelDialogAnswerer dialogs({[](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Create new region");
    tavri::test::acceptSaveDialog(dialog, "A and C");
  }});
  control_->onCreateNewRegion();
  ASSERT_EQ(dialogs.answered(), 1u);
  ASSERT_EQ(model_.getRegions().size(), 1u);
  EXPECT_EQ(model_.getRegions().at(0)->getSpots().size(), 20u) << "spot 9 once";
  EXPECT_EQ(title(), "Regions: A and C");
}

}  // namespace
