/*
 * Checks that the optical image model keeps the decoded picture and its world and pixel transforms
 * in step with the stored image. Each test adds an image with a chosen world-to-pixel matrix to
 * the storage, shows it through the central model's optical image model, and reads back image,
 * transforms and signals. Covered are large images decoded at reduced size, matrices without an
 * inverse, renaming and removal in the storage, and saving to and restoring from bookmarks.
 * Without an image both transforms must be the identity.
 */
#include "src/Model/OpticalImageModel.h"

#include <QImage>
#include <QSignalSpy>
#include <boost/numeric/ublas/vector.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/Model/TavriLabModel.h"
#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tests/src/Model/PngImageRecord.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"


namespace {

using tavri::ms::TransformMatrix;

// 2 pixels per micrometre, the world origin at pixel (10, 20).
TransformMatrix opticalImageTestWorldToPixel() {
  // Only scale and translation are set. The world point (100, 7) lands on pixel (2 * 100 + 10, 2 *
  // 7 + 20) = (210, 34).
  TransformMatrix matrix;
  matrix(0, 0) = 2;
  matrix(1, 1) = 2;
  matrix(0, 3) = 10;
  matrix(1, 3) = 20;
  return matrix;
}

// Compares exactly, with no tolerance: a cleared model must hold a true identity, not the rounded
// product of a matrix and its inverse.
bool opticalImageTestIsIdentity(const TransformMatrix& matrix) {
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      if (matrix(row, column) != (row == column ? 1.0 : 0.0)) return false;
    }
  }
  return true;
}

class OpticalImageModelTest : public testing::Test {
protected:
  void SetUp() override {
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100, 200}, {{1, 2}, {3, 4}}));
  }

  // Only the last matrix varies between tests; the transform before it stays at its default.
  std::shared_ptr<tavri::ms::OpticalImage> addImage(const std::string& name, int width, int height,
                                                    const TransformMatrix& worldToPixel) {
    return model_.getStorage()->addOpticalImage(tavri::ms::ObjectName(name), tavri::test::pngImageRecord(width, height),
                                                TransformMatrix(), worldToPixel, {});
  }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  // Bound to a part of model_, so it must stay declared after it: members are initialised in the
  // order of declaration.
  OpticalImageModel& optical_ = model_.getOpticalImageModel();
};

// Wider than the loader's limit of 8000 pixels: it decodes the image at half its size.
TEST_F(OpticalImageModelTest, AHalfSizeDecodeMapsWorldPointsOntoHalfTheStoredPixels) {
  // 16000 by 4 pixels halve to 8000 by 2. The small height keeps the picture cheap to encode while
  // its width still passes the limit.
  const auto image = addImage("Section", 16000, 4, opticalImageTestWorldToPixel());
  QSignalSpy changed(&optical_, &OpticalImageModel::opticalImageChanged);
  QSignalSpy named(&optical_, &OpticalImageModel::nameChanged);
  optical_.setOpticalImage(image);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(named.count(), 1);
  EXPECT_EQ(optical_.StorageObjectBasicInformation::getName(), "Section");
  EXPECT_EQ(optical_.getImage().size(), QSize(8000, 2));
  // For the world point (100, 7) the stored matrix gives (210, 34) and the model's matrix must
  // give (105, 17). Sending that back through getPixelToWorld must return (100, 7), so both
  // directions have to carry the factor of one half.
  for (const auto& world : {tavri::math::homogeneousPoint(0, 0, 0), tavri::math::homogeneousPoint(100, 7, 0),
                            tavri::math::homogeneousPoint(-3.5, 2000, 0)}) {
    const auto stored = tavri::ms::multiplyTransform(opticalImageTestWorldToPixel(), world);
    const auto decoded = tavri::ms::multiplyTransform(optical_.getWorldToPixel(), world);
    EXPECT_DOUBLE_EQ(decoded[0], stored[0] / 2);
    EXPECT_DOUBLE_EQ(decoded[1], stored[1] / 2);
    const auto back = tavri::ms::multiplyTransform(optical_.getPixelToWorld(), decoded);
    EXPECT_NEAR(back[0], world[0], 1e-9);
    EXPECT_NEAR(back[1], world[1], 1e-9);
  }

  // The image shown already, fetched once more from the storage, is not announced again: the count
  // stays at 1.
  optical_.setOpticalImage(model_.getStorage()->getOpticalImages().front());
  EXPECT_EQ(changed.count(), 1);

  optical_.clear();
  EXPECT_EQ(changed.count(), 2);
  EXPECT_TRUE(optical_.getImage().isNull());
  EXPECT_EQ(optical_.getOpticalImage(), nullptr);
  EXPECT_TRUE(opticalImageTestIsIdentity(optical_.getWorldToPixel()));
  EXPECT_TRUE(opticalImageTestIsIdentity(optical_.getPixelToWorld()));
}

// A singular transform used to throw out of the model and end the program while a project opened.
TEST_F(OpticalImageModelTest, ASingularStoredTransformShowsNoImageAndWarns) {
  TransformMatrix flat = opticalImageTestWorldToPixel();
  // With no scale in y the determinant is zero, so the matrix has no inverse and pixelToWorld
  // cannot be formed.
  flat(1, 1) = 0;
  const auto image = addImage("Flat", 64, 48, flat);
  QSignalSpy changed(&optical_, &OpticalImageModel::opticalImageChanged);
  tavri::test::LogCapture log;
  EXPECT_NO_THROW(optical_.setOpticalImage(image));
  // The change is announced although no image was shown before and none is shown after, so
  // listeners must cope with getOpticalImage() being null.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(optical_.getOpticalImage(), nullptr);
  EXPECT_TRUE(optical_.isNull());
  EXPECT_TRUE(optical_.getImage().isNull());
  EXPECT_TRUE(opticalImageTestIsIdentity(optical_.getWorldToPixel()));
  // The user learns of it through a notification that names the image. The capture has to exist
  // before setOpticalImage to catch it.
  EXPECT_THAT(log.messages("NotificationManager"),
              testing::Contains("The optical image Flat is not shown: its world-to-pixel transform cannot be inverted."));

  // A regular image after it is shown as usual.
  optical_.setOpticalImage(addImage("Section", 64, 48, opticalImageTestWorldToPixel()));
  EXPECT_EQ(optical_.getImage().size(), QSize(64, 48));
}

TEST_F(OpticalImageModelTest, StorageChangesRefreshItAndARemovedImageIsCleared) {
  const auto image = addImage("Section", 64, 48, opticalImageTestWorldToPixel());
  optical_.setOpticalImage(image);
  QSignalSpy changed(&optical_, &OpticalImageModel::opticalImageChanged);
  QSignalSpy named(&optical_, &OpticalImageModel::nameChanged);
  // The storage is changed on the test's own thread and the checks follow without running events,
  // so the refresh must be done when the call returns.
  model_.getStorage()->renameObject(*image, tavri::ms::ObjectName("Renamed"));
  EXPECT_EQ(named.count(), 1);
  EXPECT_EQ(optical_.StorageObjectBasicInformation::getName(), "Renamed");
  // A new name alone must not announce a changed image.
  EXPECT_EQ(changed.count(), 0);

  model_.getStorage()->removeObject(*image);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(optical_.getOpticalImage(), nullptr);
}

TEST_F(OpticalImageModelTest, BookmarksKeepTheImageAndAMissingOneIsReported) {
  optical_.setOpticalImage(addImage("Section", 64, 48, opticalImageTestWorldToPixel()));
  optical_.getTransparencyModel().setTransparency(25);
  tavri::ms::MetaInformation state;
  optical_.saveState(state);
  EXPECT_TRUE(state.hasGroup("OpticalImage"));
  // Names are looked up relative to the entered group from here on, which is why "ID" needs no
  // prefix.
  state.enterGroup("OpticalImage");
  EXPECT_TRUE(state.hasGroup("Transparency"));
  EXPECT_EQ(state.getValue("ID"), optical_.getId());
  // The path stays in force on the state object, so it is reset before restoreState reads the same
  // state.
  state.setPath("");

  optical_.clear();
  // Moved away from the saved 25, so that finding 25 again proves it was restored.
  optical_.getTransparencyModel().setTransparency(0);
  optical_.restoreState(state);
  EXPECT_EQ(optical_.StorageObjectBasicInformation::getName(), "Section");
  EXPECT_EQ(optical_.getTransparencyModel().getTransparency(), 25);

  state.setPath("OpticalImage/");
  // Only the ID is replaced, so the restore fails on looking up the image and on nothing else in
  // the bookmark.
  state.setValue("ID", "no-such-image");
  state.setPath("");
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  optical_.restoreState(state);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "Failed to load RegisteredImage no-such-image");
  // The image restored a moment ago must not stay on show when the bookmark asks for one that
  // cannot be found.
  EXPECT_EQ(optical_.getOpticalImage(), nullptr);
}

}  // namespace
