#pragma once

#include <array>
#include <vector>

#include <vtkSmartPointer.h>

class vtkActor;

/// A spot marker of the spatial views: lines along x and y (and z when three-dimensional)
/// through its centre, in one colour. A value: copies share the actor.
class Crosshair {
public:
  /// Invisible, red, line width 2, no extent.
  Crosshair();

  /// Takes effect with the next change.
  void setThreeD(bool threeD) { threeD_ = threeD; }
  /// Each component clamped to 0..1.
  void setColor(double red, double green, double blue);
  /// Half-lengths along x, y and z; a vector of another size keeps the old ones.
  void setSize(const std::vector<double>& size);
  void setSize(double x, double y, double z);
  void setPosition(double x, double y, double z);
  void setVisible(bool visible);

  vtkSmartPointer<vtkActor> getActor() const { return actor_; }
  bool isVisible() const { return visible_; }
  const std::array<double, 3>& getSize() const { return size_; }
  const std::array<double, 3>& getPosition() const { return position_; }
  std::array<double, 3> getColor() const { return {red_, green_, blue_}; }

private:
  void rebuild();

  bool threeD_ = false;
  bool visible_ = false;
  vtkSmartPointer<vtkActor> actor_;
  std::array<double, 3> size_{0, 0, 0};
  std::array<double, 3> position_{0, 0, 0};
  double red_ = 1;
  double green_ = 0;
  double blue_ = 0;
};
