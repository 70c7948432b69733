/*
 * Checks how RegisteredImageViewItem places an optical image in the stack and tile views. Each
 * test but the last stores a tiny generated picture with a world-to-pixel matrix, sets it on the
 * optical image model and only then constructs the item, which takes its picture and opacity at
 * that moment. Visibility is followed live through the model's signals, while a changed
 * transparency needs a new item. One test renders offscreen and needs a display; the others read
 * the actors directly.
 */
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSignalSpy>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "src/Model/OpticalImageModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tests/src/ViewManager/ViewItems/ViewItemTesting.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using tavri::ms::TransformMatrix;

// A 4 × 2 picture: the top row red on the left, green on the right; the bottom row blue.
QImage registeredItemPicture() {
  QImage picture(4, 2, QImage::Format_RGB32);
  for (int x = 0; x < 4; ++x) {
    picture.setPixelColor(x, 0, x < 2 ? QColor(255, 0, 0) : QColor(0, 255, 0));
    picture.setPixelColor(x, 1, QColor(0, 0, 255));
  }
  return picture;
}

// Encodes the picture as PNG in memory, with no file involved. The buffer writes into the byte
// array, so it must be open for writing before the save, and the bytes are copied into the record
// afterwards.
tavri::ms::ImageRecord registeredItemPng(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return {std::vector<char>(bytes.begin(), bytes.end()), ".png"};
}

// World to pixels: `pixelsPerMicrometre` on both axes.
TransformMatrix registeredItemScale(double pixelsPerMicrometre) {
  TransformMatrix matrix;
  matrix(0, 0) = pixelsPerMicrometre;
  matrix(1, 1) = pixelsPerMicrometre;
  return matrix;
}

class RegisteredImageViewItemTest : public testing::Test {
protected:
  void SetUp() override { model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100}, {{1}})); }

  // Must run before the item is constructed. It returns void because ASSERT_FALSE requires that; a
  // failure there leaves only this helper, and the calling test goes on.
  void showImage(const TransformMatrix& worldToPixel) {
    optical_.setOpticalImage(model_.getStorage()->addOpticalImage(tavri::ms::ObjectName("Section"),
                                                                  registeredItemPng(registeredItemPicture()),
                                                                  TransformMatrix(), worldToPixel, {}));
    ASSERT_FALSE(optical_.isNull());
  }

  // The first prop of a view's group. at() throws on an empty group, so this is not for the 3-D
  // view. The pointer ends with the item, so fetch it again after item_ is replaced.
  vtkImageActor* actor(int view) { return vtkImageActor::SafeDownCast(item_->getProps(view).props.at(0)); }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  // A reference into model_, which therefore has to be declared first.
  OpticalImageModel& optical_ = model_.getOpticalImageModel();
  std::unique_ptr<RegisteredImageViewItem> item_;
};

TEST_F(RegisteredImageViewItemTest, DrawsThePictureUprightAtItsWorldPlace) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  showImage(registeredItemScale(0.1));  // 10 µm per pixel
  item_ = std::make_unique<RegisteredImageViewItem>(&optical_, &model_);
  EXPECT_EQ(item_->itemType(), AbstractViewItem::REGISTERED_IMAGE);
  EXPECT_TRUE(item_->isVisible());
  // The extent holds first and last indices, both included: 4 columns and 2 rows.
  EXPECT_EQ(item_->getExtent(), (std::array<int, 4>{0, 3, 0, 1}));
  // The item's matrix goes from pixels to world, the inverse of the one given: 1 / 0.1 = 10.
  EXPECT_EQ(item_->getMatrix()->GetElement(0, 0), 10.0);
  EXPECT_TRUE(item_->getProps(AbstractViewItem::THREE_D).props.empty());

  tavri::test::OffscreenView view;
  view.render(item_->getProps(AbstractViewItem::STACK));
  // Pixel (x, y) of the picture, y from its top row, is centred on world (10 x, 10 y); the
  // image is drawn between the centres of its edge pixels.
  EXPECT_TRUE(view.showsNear(3, 2, {255, 0, 0}, 0));
  EXPECT_TRUE(view.showsNear(13, 2, {255, 0, 0}, 0));
  EXPECT_TRUE(view.showsNear(27, 2, {0, 255, 0}, 0));
  EXPECT_TRUE(view.showsNear(15, 8, {0, 0, 255}, 0));
  EXPECT_TRUE(view.showsNear(15, 14, {255, 255, 255}, 0));
  view.save("RegisteredImageViewItem.png");
}

TEST_F(RegisteredImageViewItemTest, OpacityIsTheTransparencyAtConstruction) {
  showImage(registeredItemScale(1));
  optical_.getTransparencyModel().setTransparency(25);
  item_ = std::make_unique<RegisteredImageViewItem>(&optical_, &model_);
  // A transparency of 25 percent gives an opacity of 1 - 0.25 = 0.75 in both views.
  EXPECT_DOUBLE_EQ(actor(AbstractViewItem::STACK)->GetOpacity(), 0.75);
  EXPECT_DOUBLE_EQ(actor(AbstractViewItem::TILE)->GetOpacity(), 0.75);
  EXPECT_FALSE(actor(AbstractViewItem::STACK)->GetInterpolate());

  // Later transparency changes are left to a new item.
  optical_.getTransparencyModel().setTransparency(100);
  EXPECT_DOUBLE_EQ(actor(AbstractViewItem::STACK)->GetOpacity(), 0.75);
  item_ = std::make_unique<RegisteredImageViewItem>(&optical_, &model_);
  EXPECT_DOUBLE_EQ(actor(AbstractViewItem::STACK)->GetOpacity(), 0.0);
  // Full transparency is not the same as hidden: the item still reports itself visible at opacity
  // 0.
  EXPECT_TRUE(item_->isVisible());
}

TEST_F(RegisteredImageViewItemTest, FollowsTheVisibility) {
  showImage(registeredItemScale(1));
  item_ = std::make_unique<RegisteredImageViewItem>(&optical_, &model_);
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  optical_.getTransparencyModel().setVisible(false);
  EXPECT_FALSE(item_->isVisible());
  // Hiding switches off the actors' own visibility flag; the opacity plays no part in it.
  EXPECT_FALSE(actor(AbstractViewItem::TILE)->GetVisibility());
  EXPECT_EQ(changed.count(), 1);
  item_->onVisibilityChanged(false);  // no change, still announced
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(RegisteredImageViewItemTest, AWorldOffsetMovesTheActorsInPixels) {
  showImage(registeredItemScale(2));
  item_ = std::make_unique<RegisteredImageViewItem>(&optical_, &model_);
  item_->setPosition(10, 0, 0, AbstractViewItem::STACK);
  const double* moved = actor(AbstractViewItem::STACK)->GetPosition();
  // The offset is given in world units but stored on the actor in pixels: 10 µm × 2 pixels per µm
  // = 20.
  EXPECT_EQ(moved[0], 20.0);
  EXPECT_EQ(moved[1], 0.0);
  EXPECT_EQ(moved[2], 0.0);
  // Only the view's own group moves; the 3-D view has none.
  EXPECT_EQ(actor(AbstractViewItem::TILE)->GetPosition()[0], 0.0);
  item_->setPosition(10, 0, 0, AbstractViewItem::THREE_D);
  EXPECT_TRUE(item_->getProps(AbstractViewItem::THREE_D).props.empty());
}

TEST_F(RegisteredImageViewItemTest, WithoutAnImageItHasNothingToShow) {
  // No optical image has been set, so the item must cope with an empty model: its groups stay
  // empty, and image data and matrix are null, which callers have to check for.
  item_ = std::make_unique<RegisteredImageViewItem>(&optical_, &model_);
  for (const int view : {0, 1, 2}) EXPECT_TRUE(item_->getProps(view).props.empty()) << "view " << view;
  EXPECT_FALSE(item_->isVisible());
  EXPECT_EQ(item_->getImageData(), nullptr);
  EXPECT_EQ(item_->getMatrix(), nullptr);
}

}  // namespace
