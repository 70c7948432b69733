/*
 * Gives a model that was hidden, faded or filtered new data and checks that it comes back visible,
 * and opaque where it has a transparency. Each test first opens a project through the fixture's
 * window, because the behaviours come with that window. The state is spoiled first and the data
 * replaced second, so a pass cannot come from default values.
 */
#include "src/ModelBehavior/AutoTransparencyReset.h"

#include <boost/numeric/interval.hpp>
#include <gtest/gtest.h>

#include "src/Model/LabelsModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TransparencyModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/ObjectName.h"
#include "tests/src/ModelBehavior/ModelBehaviorTesting.h"

namespace {

using AutoTransparencyResetTest = tavri::test::ModelBehaviorTesting;

// Both values differ from the reset state, which is visible with transparency 0, so a reset that
// misses one of them fails a check.
void autoTransparencyResetHide(TransparencyModel& transparency) {
  transparency.setVisible(false);
  transparency.setTransparency(40);
}

TEST_F(AutoTransparencyResetTest, NewLabelsShowEveryClassOpaque) {
  openProject();
  auto& storage = *model_.getStorage();
  auto& labels = model_.getLabelsModel();
  labels.setLabels(storage.addLabels(tavri::ms::ObjectName("A"), {0, 1, 2, 1}, {0, 1, 2, 3}));
  labels.hide(1);
  labels.highlight(2);
  autoTransparencyResetHide(*labels.getTransparencyModel());
  // B still contains class 1, which was hidden under A, so a hidden class carried over by number
  // would be seen here.
  labels.setLabels(storage.addLabels(tavri::ms::ObjectName("B"), {0, 0, 1, 1}, {0, 1, 2, 3}));
  EXPECT_TRUE(labels.getTransparencyModel()->isVisible());
  EXPECT_EQ(labels.getTransparencyModel()->getTransparency(), 0);
  EXPECT_TRUE(labels.getHiddenClasses().empty());
  EXPECT_TRUE(labels.getHighlightedClasses().empty());
}

TEST_F(AutoTransparencyResetTest, ANewMzRangeResetsThatImageOnly) {
  openProject();
  auto& images = model_.getSpectraGroupModel().getMzImageModels();
  MzImageModel* changed = images.at(0);
  MzImageModel* other = images.add();
  autoTransparencyResetHide(*changed->getTransparencyModel());
  autoTransparencyResetHide(*other->getTransparencyModel());
  changed->setMzRange({{100, 100.5}});
  settle();
  EXPECT_TRUE(changed->getTransparencyModel()->isVisible());
  EXPECT_EQ(changed->getTransparencyModel()->getTransparency(), 0);
  // The second image was spoiled in the same way and keeps its 40, so the reset goes by image and
  // not over the whole list.
  EXPECT_FALSE(other->getTransparencyModel()->isVisible());
  EXPECT_EQ(other->getTransparencyModel()->getTransparency(), 40);
}

TEST_F(AutoTransparencyResetTest, ANewSpectrumOrMzRangeBecomesVisible) {
  openProject();
  SpectrumModel* spectrum = model_.getSpectra().add();
  spectrum->setVisible(false);
  spectrum->setSpectrum(1);
  EXPECT_TRUE(spectrum->isVisible());
  auto& range = model_.getMzRangeModel();
  range.setVisible(false);
  range.setMzRange(model_.getStorage()->addMzRange({{100, 101}}, tavri::ms::ObjectName("R")));
  EXPECT_TRUE(range.isVisible());
}

}  // namespace
