#pragma once

#include <QPainterPath>

#include "tavri/graphics/Path.h"

/// The resolution tree's path sink over a QPainterPath; copy the finished path out with path().
class QtPath : public tavri::graphics::Path {
public:
  void moveTo(double x, float y) override;
  void lineTo(double x, float y) override;
  int elementCount() const override;

  const QPainterPath& path() const { return path_; }

private:
  QPainterPath path_;
};
