/*
 * Drives two control sections against their models: one chooses a normalization for a spectra
 * group, the other an optical image. Both are checked in two directions, a combo box choice
 * reaching the model and a model change reaching the combo box. The tool tips are checked along
 * the way; they stay empty until the bound model has something to describe.
 */
#include "src/ModelControl/NormalizationControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "Storage/StorageObjectComboBox.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/OpticalImageControl.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/TransformMatrix.h"
#include "tests/src/Model/PngImageRecord.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

/// Three spots over 9001 bins from 100 to 1000 m/z, two normalisations.
class NormalizationControlTest : public testing::Test {
protected:
  // Each spot has a constant intensity of 1, 2 or 3, and each normalization gets one factor per
  // spot, so the lists of factors have to be as long as the list of spectra.
  void SetUp() override {
    std::vector<double> axis;
    // Computed from the index instead of adding 0.1 repeatedly, so rounding errors do not pile up
    // along the axis; the last bin is 100 + 9000 * 0.1 = 1000.
    for (int i = 0; i <= 9000; ++i) axis.push_back(100 + i * 0.1);
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), axis,
                                                {std::vector<float>(axis.size(), 1), std::vector<float>(axis.size(), 2),
                                                 std::vector<float>(axis.size(), 3)}));
    tic_ = model_.getStorage()->addNormalization(tavri::ms::ObjectName("TIC"), {2, 4, 0.5}, 1);
    rms_ = model_.getStorage()->addNormalization(tavri::ms::ObjectName("RMS"), {4, 2, 1}, 1);
  }

  // Outlives the model and the normalizations, as members are destroyed in reverse order of
  // declaration.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<tavri::ms::Normalization> tic_;
  std::shared_ptr<tavri::ms::Normalization> rms_;
};

TEST_F(NormalizationControlTest, UnboundSectionHasNoEntriesAndNoTooltip) {
  NormalizationControl control(nullptr, nullptr);
  // Without a model either the placeholder or an empty text is accepted; only after binding does
  // the tool tip have to be empty.
  EXPECT_TRUE(control.getToolTipText() == "Placeholder Tooltip" || control.getToolTipText().isEmpty());
  SpectraGroupModel empty("empty", nullptr);
  control.setModel(&empty);
  EXPECT_TRUE(control.getToolTipText().isEmpty());
  EXPECT_EQ(control.getObjectComboBox()->getCurrentObject(), nullptr);
  EXPECT_EQ(control.getObjectComboBox()->getText(), "No Normalization");
}

TEST_F(NormalizationControlTest, ListsTheNormalisationsAndWritesTheChoiceBack) {
  SpectraGroupModel& group = model_.getSpectraGroupModel();
  NormalizationControl control(nullptr, nullptr);
  // Bound while the group still has no spectra, so the tool tip below can only fill up if the
  // control reacts to the later change of the group.
  control.setModel(&group);
  EXPECT_TRUE(control.getToolTipText().isEmpty());
  // The section follows the group it is bound to.
  group.setSpectraGroup(model_.getStorage()->getSpectraGroups());
  const QStringList lines = control.getToolTipText().split("\r\n");
  // Has to be an ASSERT: the lines are indexed up to 4 below, and a shorter list would be read
  // past its end.
  ASSERT_EQ(lines.size(), 5) << control.getToolTipText().toStdString();
  EXPECT_EQ(lines[0], "Spectra: 3");
  EXPECT_EQ(lines[1], "Data Points: 9001");
  EXPECT_EQ(lines[2], "Minimal Mass: 100 Da");
  EXPECT_EQ(lines[3], "Maximal Mass: 1000 Da");
  // The model's average: the axis' span over its number of values, 900 / 9001.
  EXPECT_EQ(lines[4], "Average bin width: 0.0999889 Da");

  // First the model changes and the combo box follows, then the combo box changes and the model
  // follows. Starting with RMS and going on to TIC makes each step a real change.
  group.setNormalization(rms_);
  EXPECT_EQ(control.getObjectComboBox()->getCurrentObject(), rms_);
  control.getObjectComboBox()->setCurrentObject(tic_);
  EXPECT_EQ(group.getNormalization(), tic_);
  // Choosing null is a valid choice that clears the group's normalization and brings back the text
  // for no selection.
  control.getObjectComboBox()->setCurrentObject(nullptr);
  EXPECT_EQ(group.getNormalization(), nullptr);
  EXPECT_EQ(control.getObjectComboBox()->getText(), "No Normalization");
}

TEST_F(NormalizationControlTest, OpticalImageChooserGivesTheResolution) {
  OpticalImageModel& optical = model_.getOpticalImageModel();
  // Width and height differ, so a tool tip that swapped them would fail.
  const auto image = model_.getStorage()->addOpticalImage(
      tavri::ms::ObjectName("Overview Image"), tavri::test::pngImageRecord(2048, 1536), tavri::ms::TransformMatrix(),
      tavri::ms::TransformMatrix(), {});
  OpticalImageControl control(nullptr, nullptr);
  control.setModel(&optical);
  EXPECT_TRUE(control.getToolTipText().isEmpty());
  EXPECT_EQ(control.getObjectComboBox()->getCurrentObject(), nullptr);

  control.getObjectComboBox()->setCurrentObject(image);
  EXPECT_EQ(optical.getOpticalImage(), image);
  EXPECT_EQ(control.getToolTipText(), "Resolution: 2048 x 1536");
  // Clearing the image on the model has to empty both the selection and the tool tip of the
  // control.
  optical.setOpticalImage(nullptr);
  EXPECT_EQ(control.getObjectComboBox()->getCurrentObject(), nullptr);
  EXPECT_TRUE(control.getToolTipText().isEmpty());
}

}  // namespace
