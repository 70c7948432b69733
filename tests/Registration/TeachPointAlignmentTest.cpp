// The teach-point items and the rule that lays the registered image over the reference.
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QSignalSpy>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Registration/OverlayImageItem.h"
#include "Registration/PositionHandle.h"
#include "Registration/RotationHandle.h"
#include "Registration/TeachPointAlignment.h"

namespace {

// Two pins with their handles, the image in the registration scene and the overlay in the
// comparison scene, wired as a registration page wires them.
class TeachPointScenes {
public:
  // The signals are connected last, once alignment_ exists, because the slots dereference it;
  // nothing emitted while the items are being set up can reach a null pointer.
  TeachPointScenes() {
    image_ = new QGraphicsPixmapItem(QPixmap(100, 80));
    registration_.addItem(image_);
    registrationPin_ = new PositionHandle();
    registration_.addItem(registrationPin_);
    registrationHandle_ = new RotationHandle(registrationPin_);
    registration_.addItem(registrationHandle_);
    referencePin_ = new PositionHandle();
    reference_.addItem(referencePin_);
    referenceHandle_ = new RotationHandle(referencePin_);
    reference_.addItem(referenceHandle_);
    overlay_ = new OverlayImageItem();
    // Both items show the same pixmap, so a point in image_'s own coordinates names the same pixel
    // in the overlay. The rule test relies on this when it maps from one to the other.
    overlay_->setPixmap(image_->pixmap());
    comparison_.addItem(overlay_);
    alignment_ = std::make_unique<TeachPointAlignment>(image_, overlay_, registrationPin_, registrationHandle_,
                                                       referencePin_, referenceHandle_);
    for (PositionHandle* pin : {registrationPin_, referencePin_}) {
      QObject::connect(pin, &PositionableItem::positionChanged, [this] { alignment_->alignPosition(); });
    }
    // Angle and distance drive separate steps. Since a handle moves with its pin and then reports
    // both, moving a pin can run all three alignment steps.
    for (RotationHandle* handle : {registrationHandle_, referenceHandle_}) {
      QObject::connect(handle, &RotationHandle::angleChanged, [this] { alignment_->alignRotation(); });
      QObject::connect(handle, &RotationHandle::distanceChanged, [this] { alignment_->alignScale(); });
    }
  }

  // The scenes own and delete the items.
  QGraphicsScene registration_;
  QGraphicsScene reference_;
  QGraphicsScene comparison_;
  QGraphicsPixmapItem* image_;
  PositionHandle* registrationPin_;
  RotationHandle* registrationHandle_;
  PositionHandle* referencePin_;
  RotationHandle* referenceHandle_;
  OverlayImageItem* overlay_;
  // Declared after the scenes and therefore destroyed before them: it was given raw pointers to
  // items that the scenes delete.
  std::unique_ptr<TeachPointAlignment> alignment_;
};

// Turning and scaling go through floating-point trigonometry, so mapped points are compared within
// 1e-9 instead of exactly.
void teachPointExpectNear(const QPointF& actual, const QPointF& expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

// One placement of both pins and handles. Registration points are in the registration scene,
// reference points in the reference scene. Two point pairs settle shift, turn and one uniform
// scale; a mirrored image can be expressed only through base.
struct TeachPointCase {
  const char* name;
  QTransform base;
  QPointF registrationPin, registrationHandle, referencePin, referenceHandle;
};

class TeachPointRule : public testing::TestWithParam<TeachPointCase> {};

// Checks the result by its effect on pixels rather than by the overlay's angle or scale. In
// ScaledAndShifted, for instance, the handle offsets are (15, 40) and (-8, 3), with squared
// lengths 1825 and 73, so the overlay has to shrink the scene distance to a fifth.
TEST_P(TeachPointRule, BringsThePixelsUnderPinAndHandleOntoTheReference) {
  const TeachPointCase c = GetParam();
  TeachPointScenes scenes;
  scenes.alignment_->setBaseTransform(c.base);
  // The handles follow their pins: pins first.
  scenes.registrationPin_->setPos(c.registrationPin);
  // Set after the pin, this overrides wherever following left the handle. The other way round, in
  // the Identity case, a pin moving from (0, 0) to (10, 20) would carry a handle at (40, 20) on to
  // (50, 40).
  scenes.registrationHandle_->setPos(c.registrationHandle);
  scenes.referencePin_->setPos(c.referencePin);
  scenes.referenceHandle_->setPos(c.referenceHandle);
  const QTransform overlay = scenes.overlay_->sceneTransform();
  // mapFromScene takes the scene point back to the image's own pixel, undoing the placement in the
  // registration scene; the overlay then has to carry that pixel to the reference point.
  teachPointExpectNear(overlay.map(scenes.image_->mapFromScene(c.registrationPin)), c.referencePin);
  // The handle's ray and distance: the reference handle itself.
  teachPointExpectNear(overlay.map(scenes.image_->mapFromScene(c.registrationHandle)), c.referenceHandle);
}

// Reference handle turned by 90 degrees and twice as far from its pin as the registration one.
INSTANTIATE_TEST_SUITE_P(
    Bases, TeachPointRule,
    testing::Values(
        TeachPointCase{"Identity", QTransform(), {10, 20}, {40, 20}, {100, 200}, {100, 260}},
        TeachPointCase{"UprightFlip", QTransform::fromScale(1, -1), {10, -20}, {40, -20}, {100, 200}, {100, 260}},
        TeachPointCase{"MirrorLeftRight", QTransform::fromScale(-1, 1), {-10, 20}, {-40, 50}, {-5, 7}, {30, -11}},
        TeachPointCase{"ScaledAndShifted", QTransform(2, 0, 0, 2, 7, -9), {10, 20}, {25, 60}, {0, 0}, {-8, 3}},
        // The upright flip turned by a quarter: m11 and m22 are 0, yet the image is mirrored.
        TeachPointCase{"QuarterTurnOfTheFlip", QTransform(0, -1, -1, 0, 0, 0), {-20, -10}, {-20, -40}, {3, 4},
                       {13, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TeachPointItems, AHandleOnItsPinHasNoAngleNorDistanceAndKeepsTheScale) {
  TeachPointScenes scenes;
  scenes.registrationPin_->setPos(10, 10);
  scenes.registrationHandle_->setPos(20, 10);
  scenes.referencePin_->setPos(0, 0);
  scenes.referenceHandle_->setPos(0, 30);
  // Reference distance 30 over registration distance 10.
  EXPECT_DOUBLE_EQ(scenes.overlay_->scale(), 3);
  // With the handle on its pin the ratio would be 30 / 0, so the last valid scale has to survive.
  scenes.registrationHandle_->setPos(10, 10);
  EXPECT_EQ(scenes.registrationHandle_->getAngle(), 0);
  EXPECT_EQ(scenes.registrationHandle_->getDistance(), 0);
  EXPECT_DOUBLE_EQ(scenes.overlay_->scale(), 3);
}

TEST(TeachPointItems, AHandleFollowsItsPinBeforeThePinIsReported) {
  TeachPointScenes scenes;
  scenes.registrationPin_->setPos(10, 10);
  scenes.registrationHandle_->setPos(13, 14);
  // The spies start after the set-up moves and so record only what the pin's move below causes.
  QSignalSpy angles(scenes.registrationHandle_, &RotationHandle::angleChanged);
  QSignalSpy distances(scenes.registrationHandle_, &RotationHandle::distanceChanged);
  std::vector<QPointF> handleWhenPinReported;
  // Captures the handle's position at the moment of the signal. A slot such as alignPosition must
  // already see pin and handle in their new places, not a moved pin with a stale handle.
  QObject::connect(scenes.registrationPin_, &PositionableItem::positionChanged,
                   [&] { handleWhenPinReported.push_back(scenes.registrationHandle_->pos()); });
  scenes.registrationPin_->setPos(15, 7);
  // The pin moves by (5, -3), and the handle goes from (13, 14) by the same amount, keeping its
  // offset (3, 4).
  EXPECT_EQ(scenes.registrationHandle_->pos(), QPointF(18, 11));
  EXPECT_EQ(handleWhenPinReported, std::vector<QPointF>({QPointF(18, 11)}));
  // Each signal comes exactly once, although the offset and hence the angle and the distance of 5
  // are unchanged.
  ASSERT_EQ(angles.count(), 1);
  EXPECT_DOUBLE_EQ(angles.at(0).at(0).toDouble(), std::atan2(4.0, 3.0) * 180 / M_PI);
  ASSERT_EQ(distances.count(), 1);
  EXPECT_DOUBLE_EQ(distances.at(0).at(0).toDouble(), 5);
}

// Finds the label among the handle's direct children by type; without a text child the result is
// an empty string, which matches no expected label.
QString teachPointLabel(const RotationHandle& handle) {
  for (QGraphicsItem* child : handle.childItems()) {
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(child)) return text->toPlainText();
  }
  return QString();
}

TEST(TeachPointItems, TheLabelGivesTheDistanceInMicrometres) {
  TeachPointScenes scenes;
  scenes.referencePin_->setPos(1, 2);
  // Offset (7.5, 10) has length 12.5. The pin is away from the origin, so a distance measured from
  // the scene's origin would show up.
  scenes.referenceHandle_->setPos(1 + 7.5, 2 + 10);
  EXPECT_EQ(teachPointLabel(*scenes.referenceHandle_), QString::fromUtf8("12.5 \u00b5m"));
  scenes.referenceHandle_->setPos(1, 2);
  EXPECT_EQ(teachPointLabel(*scenes.referenceHandle_), QString::fromUtf8("0 \u00b5m"));
}

TEST(TeachPointItems, SetDistanceMovesAlongThePinsRayExceptWhereItCannot) {
  TeachPointScenes scenes;
  scenes.referencePin_->setPos(10, 10);
  scenes.referenceHandle_->setPos(13, 14);
  // The offset (3, 4) has length 5; doubling it to 10 gives (6, 8) from the pin at (10, 10).
  scenes.referenceHandle_->setDistance(10);
  EXPECT_EQ(scenes.referenceHandle_->pos(), QPointF(16, 18));
  scenes.referenceHandle_->setDistance(10 + 5e-5);   // within 1e-4: stays
  EXPECT_EQ(scenes.referenceHandle_->pos(), QPointF(16, 18));
  scenes.referenceHandle_->setPos(10, 10);
  scenes.referenceHandle_->setDistance(4);           // on its pin: no direction
  EXPECT_EQ(scenes.referenceHandle_->pos(), QPointF(10, 10));
  // The pin is declared first so that it outlives the handle built on it. The handle's distance is
  // 5, so a request for 10 would move it if it were in a scene.
  PositionHandle loosePin;
  RotationHandle looseHandle(&loosePin);
  looseHandle.setPos(3, 4);
  looseHandle.setDistance(10);                       // in no scene
  EXPECT_EQ(looseHandle.pos(), QPointF(3, 4));
}

TEST(TeachPointItems, TheOverlayPaintsWithItsCompositionMode) {
  OverlayImageItem overlay;
  EXPECT_EQ(overlay.getCompositionMode(), QPainter::CompositionMode_Difference);
  QPixmap white(4, 4);
  white.fill(Qt::white);
  overlay.setPixmap(white);
  QGraphicsScene scene;
  scene.addItem(&overlay);
  QImage canvas(4, 4, QImage::Format_ARGB32);
  // White over red: Difference gives |255 - 255|, |255 - 0|, |255 - 0|, which is cyan, while
  // Multiply by white leaves red as it was.
  for (const auto& [mode, expected] : {std::pair{QPainter::CompositionMode_Difference, QColor(0, 255, 255)},
                                       std::pair{QPainter::CompositionMode_Multiply, QColor(255, 0, 0)}}) {
    // Refilled on each pass, since the mode blends with what the canvas already holds.
    canvas.fill(Qt::red);
    overlay.setCompositionMode(mode);
    QPainter painter(&canvas);
    scene.render(&painter, QRectF(0, 0, 4, 4), QRectF(0, 0, 4, 4));
    painter.end();
    EXPECT_EQ(canvas.pixelColor(2, 2), expected) << mode;
  }
  // A scene deletes the items it still holds, and this one is destroyed before the overlay, which
  // lives on the stack and must be taken out first.
  scene.removeItem(&overlay);
}

}  // namespace
