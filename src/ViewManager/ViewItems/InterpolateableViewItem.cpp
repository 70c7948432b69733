/*
 * Stores a changed switch before running the hook, so the hook already sees the new value.
 */
#include "src/ViewManager/ViewItems/InterpolateableViewItem.h"

InterpolateableViewItem::~InterpolateableViewItem() = default;

void InterpolateableViewItem::setInterpolation(bool interpolate) {
  if (interpolate == interpolate_) return;
  interpolate_ = interpolate;
  onInterpolationChanged(interpolate);
}
