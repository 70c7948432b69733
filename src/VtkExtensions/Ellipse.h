#pragma once

#include <QColor>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// One error ellipse of a scatter plot: centre, semi-axes and rotation in the plot's data
/// coordinates, with the colour and name it is drawn with. It draws nothing itself.
class Ellipse {
public:
  /// Values are taken as given, without checks; the name starts empty. The first semi-axis
  /// points in the direction of the angle (radians, from +x towards +y).
  Ellipse(float centreX, float centreY, float firstSemiAxis, float secondSemiAxis, float angle,
          const QColor& color);

  void setName(std::string name) { name_ = std::move(name); }
  const std::string& name() const { return name_; }
  const QColor& color() const { return color_; }

  /// `count` points of the outline, starting at the end of the first semi-axis and running
  /// towards the end of the second one. The list is open: the last point lies one step short
  /// of the first. Negative semi-axes give the same ellipse in the opposite direction.
  std::vector<std::pair<float, float>> outlinePoints(std::uint64_t count) const;

private:
  float centreX_;
  float centreY_;
  float firstSemiAxis_;
  float secondSemiAxis_;
  float angle_;
  QColor color_;
  std::string name_;
};
