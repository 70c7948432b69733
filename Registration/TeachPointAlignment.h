#pragma once

#include <QTransform>

class QGraphicsItem;
class PositionHandle;
class RotationHandle;

/// The teach-point rule that lays the image being registered over the reference: the pixel
/// under the registration pin lands on the reference pin, and the pixel under the registration
/// handle on the ray from the reference pin through the reference handle, at that handle's
/// distance. It works on the overlay's position, transform origin, rotation and scale; the
/// overlay's scene transform is the registration. The page that owns the items calls it from
/// its slots; none of the items is owned.
class TeachPointAlignment {
public:
  /// `image` shows the image in the registration scene, `overlay` shows it in the comparison
  /// scene, whose coordinates are the reference scene's. Both carry the same base transform.
  TeachPointAlignment(QGraphicsItem* image, QGraphicsItem* overlay, PositionHandle* registrationPin,
                      RotationHandle* registrationHandle, PositionHandle* referencePin, RotationHandle* referenceHandle);

  /// Either pin moved: the overlay's position and its transform origin (the registration pin in
  /// image pixels).
  void alignPosition();
  /// Either handle turned: the overlay's rotation is the difference of the handles' angles,
  /// turned the other way when the base transform mirrors the image.
  void alignRotation();
  /// Either handle moved: the overlay's scale is the ratio of the handles' distances; kept
  /// while the registration handle sits on its pin.
  void alignScale();
  /// A new base transform for both image items; position, origin and rotation follow.
  void setBaseTransform(const QTransform& base);

private:
  QGraphicsItem* image_;
  QGraphicsItem* overlay_;
  PositionHandle* registrationPin_;
  RotationHandle* registrationHandle_;
  PositionHandle* referencePin_;
  RotationHandle* referenceHandle_;
};
