/*
 * Samples the outline of a rotated ellipse by stepping a parameter once round, scaling its cosine
 * and sine by the semi-axes, rotating the offset and moving it to the centre.
 */
#include "src/VtkExtensions/Ellipse.h"

#include <cmath>

Ellipse::Ellipse(float centreX, float centreY, float firstSemiAxis, float secondSemiAxis, float angle,
                 const QColor& color)
    : centreX_(centreX), centreY_(centreY), firstSemiAxis_(firstSemiAxis),
      secondSemiAxis_(secondSemiAxis), angle_(angle), color_(color) {}

std::vector<std::pair<float, float>> Ellipse::outlinePoints(std::uint64_t count) const {
  std::vector<std::pair<float, float>> points;
  points.reserve(count);
  // Returns before the step is computed, since that divides by the count.
  if (count == 0) return points;
  // Single precision throughout, with the parameter accumulated step by step, so that the
  // outlines match those drawn before.
  const float step = 6.2831855f / static_cast<float>(count);
  const float cosAngle = std::cos(angle_);
  const float sinAngle = std::sin(angle_);
  float t = 0.0f;
  for (std::uint64_t i = 0; i < count; ++i) {
    const float cosT = std::cos(t);
    const float sinT = std::sin(t);
    // With centre (0, 0), semi-axes 2 and 1, angle 0 and a count of 4, this gives about (2, 0),
    // (0, 1), (-2, 0), (0, -1).
    points.emplace_back(centreX_ + firstSemiAxis_ * cosT * cosAngle - secondSemiAxis_ * sinT * sinAngle,
                        centreY_ + firstSemiAxis_ * cosT * sinAngle + secondSemiAxis_ * sinT * cosAngle);
    t += step;
  }
  return points;
}
