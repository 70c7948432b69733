/*
 * Converts the positions of two pins and two handles into the overlay's placement. Nothing is
 * cached: each method reads the items afresh and writes only its own part of the placement, so a
 * caller runs the one that fits what moved.
 */
#include "Registration/TeachPointAlignment.h"

#include <QGraphicsItem>

#include "Registration/PositionHandle.h"
#include "Registration/RotationHandle.h"

TeachPointAlignment::TeachPointAlignment(QGraphicsItem* image, QGraphicsItem* overlay, PositionHandle* registrationPin,
                                         RotationHandle* registrationHandle, PositionHandle* referencePin,
                                         RotationHandle* referenceHandle)
    : image_(image),
      overlay_(overlay),
      registrationPin_(registrationPin),
      registrationHandle_(registrationHandle),
      referencePin_(referencePin),
      referenceHandle_(referenceHandle) {}

void TeachPointAlignment::alignPosition() {
  // With the registration pin at (40, 30) and the reference pin at (100, 50) the overlay moves by
  // (60, 20). Rotation and scale leave the transform origin fixed, so the pinned pixel stays on
  // the reference pin.
  overlay_->setPos(referencePin_->pos() - registrationPin_->pos());
  overlay_->setTransformOriginPoint(image_->mapFromScene(registrationPin_->scenePos()));
}

void TeachPointAlignment::alignRotation() {
  // A mirroring base transform turns the image's rotation the other way on screen. The sign of
  // the determinant tells a mirror also after quarter turns, where m11 and m22 are both 0.
  const QTransform base = overlay_->transform();
  const double determinant = base.m11() * base.m22() - base.m12() * base.m21();
  const double sign = determinant > 0 ? 1.0 : (determinant < 0 ? -1.0 : 0.0);
  overlay_->setRotation(sign * (referenceHandle_->getAngle() - registrationHandle_->getAngle()));
}

void TeachPointAlignment::alignScale() {
  const double distance = registrationHandle_->getDistance();
  if (distance != 0) overlay_->setScale(referenceHandle_->getDistance() / distance);
}

void TeachPointAlignment::setBaseTransform(const QTransform& base) {
  image_->setTransform(base);
  overlay_->setTransform(base);
  // Both transforms must be set by now: the origin is mapped through the image's, and the
  // rotation's sign comes from the overlay's.
  alignPosition();
  alignRotation();
}
