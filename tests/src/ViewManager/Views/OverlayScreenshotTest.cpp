/*
 * Saves a stack of view items as one picture and checks the result pixel by pixel after reading
 * the file back. The fixture builds a project with two optical images and a square region, wraps
 * them in view items and adds a small item in place of an ion image. Positions in the picture
 * equal world coordinates, so expected colours follow from the shapes' coordinates. Tests hide,
 * erase or refill items by their place in the list before saving, so the order in which they are
 * added matters.
 */
#include "src/ViewManager/Views/OverlayScreenshot.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gmock/gmock.h>

#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/Model/OpticalImageModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using tavri::ms::TransformMatrix;

// An ion image stand-in: one image actor in the stack group, 2 × 2 pixels of which only (0, 0)
// is coloured (opaque blue), placed by a user matrix of scale 20 moved to (120, 80).
class OverlayScreenshotTestItem : public AbstractViewItem {
public:
  explicit OverlayScreenshotTestItem(TavriLabModel* model) : AbstractViewItem(model, false) {
    vtkNew<vtkImageData> image;
    image->SetDimensions(2, 2, 1);
    // Four components for each of 2 × 2 pixels make the 16 bytes filled below.
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
    auto* pixels = static_cast<unsigned char*>(image->GetScalarPointer());
    std::fill(pixels, pixels + 16, 0);
    // Bytes 0 to 3 are red, green, blue and alpha of pixel (0, 0). The other three pixels keep
    // alpha 0 and are fully transparent.
    pixels[2] = 255;
    pixels[3] = 255;
    vtkNew<vtkMatrix4x4> place;
    // VTK centres a pixel on its grid point. Pixel 0 therefore lies around 120 and, scaled by 20,
    // reaches from 110 to 130; pixel 1 lies around 140.
    place->SetElement(0, 0, 20);
    place->SetElement(1, 1, 20);
    place->SetElement(0, 3, 120);
    place->SetElement(1, 3, 80);
    auto actor = vtkSmartPointer<vtkImageActor>::New();
    actor->SetInputData(image);
    actor->SetUserMatrix(place);
    // Without this the blue would blend into the clear neighbours and the edges at 130 and 90
    // would not be sharp.
    actor->SetInterpolate(false);
    stackProps_.props = {actor};
    setVisible(true);
  }
  int itemType() const override { return MZ_IMAGE; }
  // The actor is complete after the constructor, so there is nothing to rebuild or update.
  void rebuild3D() override {}
  void update() override {}
};

// 160 × 120 white with an 8 × 8 black block at the top left, or all in one colour.
tavri::ms::ImageRecord overlayScreenshotPicture(const QColor& fill, bool marker) {
  QImage picture(160, 120, QImage::Format_RGB32);
  picture.fill(fill);
  // The painter is a temporary and ends with this statement, so painting is finished before the
  // picture is saved below.
  if (marker) QPainter(&picture).fillRect(0, 0, 8, 8, Qt::black);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return {std::vector<char>(bytes.begin(), bytes.end()), ".png"};
}

class OverlayScreenshotTest : public testing::Test {
protected:
  void SetUp() override {
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100}, {{1}}));
    auto storage = model_.getStorage();
    // Pixels are micrometres: the identity places the picture.
    optical_.setOpticalImage(storage->addOpticalImage(tavri::ms::ObjectName("Section"),
                                                      overlayScreenshotPicture(Qt::white, true), TransformMatrix(),
                                                      TransformMatrix(), {}));
    second_.setOpticalImage(storage->addOpticalImage(tavri::ms::ObjectName("Second"),
                                                     overlayScreenshotPicture(Qt::black, false), TransformMatrix(),
                                                     TransformMatrix(), {}));
    tavri::ms::PolygonSet square;
    // The outline runs from 40 to 80 in x and from 20 to 60 in y: (60, 40) is inside, (40, 40) and
    // (60, 60) are on the border, (30, 40) is outside.
    square.addPolygon({{40, 20}, {80, 20}, {80, 60}, {40, 60}});
    auto stored = storage->addRegion(*storage->getRootRegion(), tavri::ms::ObjectName("R"), {0}, square);
    stored->setColor("#ff0000");

    // Tests address the items by index: 0 and 1 are the optical images, 2 the ion image, 3 the
    // region.
    items_.push_back(std::make_unique<RegisteredImageViewItem>(&optical_, &model_));
    items_.push_back(std::make_unique<RegisteredImageViewItem>(&second_, &model_));
    items_.push_back(std::make_unique<OverlayScreenshotTestItem>(&model_));
    auto region = std::make_unique<RegionViewItem>(&region_, false, false, &model_);
    // The item is tied to the model and not to this region, so a test can give region_ another
    // outline and save again.
    region_.setRegion(stored);
    region->setInnerVisible(true);
    region->setBorderVisible(true);
    region->setVisible(true);
    // Stays valid when items are erased in front of it: that moves the owning pointers, not the
    // item itself.
    regionItem_ = region.get();
    items_.push_back(std::move(region));
  }

  // A failed save is reported with EXPECT, since gtest's ASSERT cannot be used in a function that
  // returns a value. The caller then gets a null image.
  QImage saved(const std::string& name) {
    const QString file = QString::fromStdString(folder_.file(name));
    EXPECT_TRUE(OverlayScreenshot(items_).save(file)) << name;
    return QImage(file);
  }

  // Declared first and so destroyed last, after the model that has its storage in this folder.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  OpticalImageModel& optical_ = model_.getOpticalImageModel();
  OpticalImageModel second_{"Second", &model_};
  TemporaryRegionModel region_{"Region", &model_};
  RegionViewItem* regionItem_ = nullptr;
  // Declared last and so destroyed first, while the models the items point to still exist.
  std::vector<std::unique_ptr<AbstractViewItem>> items_;
};

// Allows each channel to be off by 1, for rounding when colours are blended. On failure the actual
// colour is printed in hexadecimal.
MATCHER_P3(IsRgb, red, green, blue, "") {
  const QColor colour = arg;
  *result_listener << colour.name().toStdString();
  return std::abs(colour.red() - red) <= 1 && std::abs(colour.green() - green) <= 1 && std::abs(colour.blue() - blue) <= 1;
}

TEST_F(OverlayScreenshotTest, ComposesTheVisibleLayersAtTheOpticalImagesSize) {
  const QImage image = saved("overlay.png");
  ASSERT_EQ(image.size(), QSize(160, 120));
  EXPECT_THAT(image.pixelColor(2, 2), IsRgb(0, 0, 0));          // upright: the marker at the top left
  // The second optical image is black all over, so drawing it as well would turn this white point
  // black.
  EXPECT_THAT(image.pixelColor(100, 100), IsRgb(255, 255, 255));  // only the first optical image is drawn
  // Alpha 51 of 255 is 0.2. Green and blue become 0.8 × 255 = 204, while red is 255 in both layers
  // and stays so.
  EXPECT_THAT(image.pixelColor(60, 40), IsRgb(255, 204, 204));  // filling: red at alpha 51 over white
  EXPECT_THAT(image.pixelColor(40, 40), IsRgb(255, 0, 0));      // border: opaque
  EXPECT_THAT(image.pixelColor(60, 60), IsRgb(255, 0, 0));
  EXPECT_THAT(image.pixelColor(30, 40), IsRgb(255, 255, 255));
  // The ion image's coloured pixel covers world 110 to 130 by 70 to 90; its clear ones leave
  // the picture visible.
  EXPECT_THAT(image.pixelColor(120, 80), IsRgb(0, 0, 255));
  EXPECT_THAT(image.pixelColor(112, 72), IsRgb(0, 0, 255));
  // This point and the next lie in the ion image's clear pixels, which begin at x = 130 and y =
  // 90.
  EXPECT_THAT(image.pixelColor(135, 80), IsRgb(255, 255, 255));
  EXPECT_THAT(image.pixelColor(120, 95), IsRgb(255, 255, 255));
  // For a look by eye, four times as large.
  image.scaled(640, 480).save(QStringLiteral(TAVRI_VIEW_TEST_OUTPUT "/OverlayScreenshot.png"));
}

TEST_F(OverlayScreenshotTest, HiddenLayersAndRegionsWithoutFillOrBorderAddNothing) {
  // The ion image is hidden as a whole, whereas the region item stays visible and loses just its
  // two parts. Both ways must leave the white picture untouched.
  items_[2]->setVisible(false);
  regionItem_->setInnerVisible(false);
  regionItem_->setBorderVisible(false);
  const QImage image = saved("plain.png");
  for (const QPoint point : {QPoint(60, 40), QPoint(40, 40), QPoint(120, 80)})
    EXPECT_THAT(image.pixelColor(point), IsRgb(255, 255, 255)) << point.x() << ", " << point.y();
}

TEST_F(OverlayScreenshotTest, FillsExactlyThePixelsInsideOrOnTheBorderOfAnOddNumberOfOutlines) {
  using Polygon = tavri::ms::PolygonSet::Polygon;
  // The count of outlines around a point decides. In the second shape (30, 30) lies in one outline
  // and is filled; (80, 60) lies in two and stays clear.
  const std::vector<std::vector<Polygon>> outlines = {
      {{{10, 10}, {150, 30}, {60, 110}}},                                                        // slanted edges
      {{{20, 20}, {140, 20}, {140, 100}, {20, 100}}, {{50, 40}, {110, 40}, {110, 80}, {50, 80}}},  // a hole
      {{{10, 10}, {150, 10}, {90, 60}, {150, 110}, {10, 110}}},                                  // concave
  };
  // Removes the second optical image and the ion image, which would cover part of the area
  // compared. The region moves from index 3 to 1, and regionItem_ still points to it.
  items_.erase(items_.begin() + 1, items_.begin() + 3);
  // An opaque border would hide the filling along the edges, the very pixels this test is about.
  regionItem_->setBorderVisible(false);
  auto storage = model_.getStorage();
  for (std::size_t n = 0; n < outlines.size(); ++n) {
    tavri::ms::PolygonSet outline;
    for (const auto& polygon : outlines[n]) outline.addPolygon(polygon);
    auto stored = storage->addRegion(*storage->getRootRegion(), tavri::ms::ObjectName("R" + std::to_string(n)), {0}, outline);
    stored->setColor("#ff0000");
    region_.setRegion(stored);
    const QImage image = saved("fill" + std::to_string(n) + ".png");
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // The black block would fit neither colour. Skipping it loses nothing, as the outlines
        // start at 10.
        if (x < 8 && y < 8) continue;  // the marker
        const QColor colour = image.pixelColor(x, y);
        // White has green and blue at 255 and the filling has 204, so these two channels tell them
        // apart.
        const bool filled = std::abs(colour.green() - 204) <= 1 && std::abs(colour.blue() - 204) <= 1;
        // containsPoint serves as the reference. Each pixel that disagrees with it adds 1, whether
        // it was filled wrongly or left out.
        wrong += filled != outline.containsPoint({double(x), double(y)});
      }
    }
    EXPECT_EQ(wrong, 0) << n;
  }
}

TEST_F(OverlayScreenshotTest, WritesOnlyTheThreeEndingsInAnyCase) {
  struct Case {
    const char* name;
    bool written;
  };
  // The short and long forms tif and jpeg are refused although tiff and jpg are taken. The last
  // name checks that letters outside ASCII survive the way to the file system.
  const Case cases[] = {{"a.PNG", true},  {"b.jpg", true},  {"c.tiff", true}, {"d.Tiff", true},
                        {"e.tif", false}, {"f.jpeg", false}, {"g.bmp", false}, {"Überlagerung ö.png", true}};
  for (const Case& c : cases) {
    const std::string file = folder_.file(c.name);
    EXPECT_EQ(OverlayScreenshot(items_).save(QString::fromStdString(file)), c.written) << c.name;
    // A refused ending must leave no file behind, not even an empty one.
    EXPECT_EQ(std::filesystem::exists(file), c.written) << c.name;
    if (c.written) {
      // Reading the file back proves that it holds a real picture: a null image would have size 0
      // × 0.
      EXPECT_EQ(QImage(QString::fromStdString(file)).size(), QSize(160, 120)) << c.name;
    }
  }
  // An empty name has no ending to choose a format by.
  EXPECT_FALSE(OverlayScreenshot(items_).save(QString()));
}

TEST_F(OverlayScreenshotTest, NeedsAnOpticalImage) {
  // Both optical images go, and the ion image and the region stay. Since the picture takes its
  // size from the optical image, visible layers alone are not enough for a save.
  items_.erase(items_.begin(), items_.begin() + 2);
  EXPECT_FALSE(OverlayScreenshot(items_).save(QString::fromStdString(folder_.file("none.png"))));
  EXPECT_FALSE(std::filesystem::exists(folder_.file("none.png")));
}

}  // namespace
