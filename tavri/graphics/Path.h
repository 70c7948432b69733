#pragma once

namespace tavri::graphics {

/// Sink of the resolution tree's drawing queries: positions in double, intensities in single
/// precision. The GUI writes into a painter path; tests record the calls.
class Path {
public:
  virtual ~Path() = default;
  /// Starts a new subpath at (x, y).
  virtual void moveTo(double x, float y) = 0;
  /// Adds a straight line to (x, y).
  virtual void lineTo(double x, float y) = 0;
  /// Number of elements written so far.
  virtual int elementCount() const = 0;
};

}  // namespace tavri::graphics
