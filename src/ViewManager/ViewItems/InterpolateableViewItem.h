#pragma once

/// The interpolation switch of an image item's 2-D image actors.
class InterpolateableViewItem {
public:
  virtual ~InterpolateableViewItem();

  /// A new value runs the hook.
  void setInterpolation(bool interpolate);
  bool getInterpolation() const { return interpolate_; }

protected:
  virtual void onInterpolationChanged(bool interpolate) = 0;

  bool interpolate_ = false;
};
