#pragma once

#include <array>
#include <vector>

#include <vtkSmartPointer.h>

class vtkProp;
class vtkRenderer;

/// The props one view shows of a view item, and whether the view shows them.
class PropGroup {
public:
  PropGroup();
  ~PropGroup();
  PropGroup(const PropGroup&);
  PropGroup& operator=(const PropGroup&);

  void add(const vtkSmartPointer<vtkProp>& prop);
  /// Every prop to the renderer, in order.
  void addTo(vtkRenderer* renderer) const;
  /// x min, x max, y min, y max, z min, z max of the props other than 3-D texts, with room
  /// below for the (last) text label: y min is lowered by 1.1 times its height. Props without
  /// geometry on an axis leave that axis alone; an empty group gives the inverted extremes.
  std::array<double, 6> getBounds() const;
  int countVisible() const;
  bool contains(const vtkProp* prop) const;
  /// Interpolation of the image actors; other props are left alone.
  void setInterpolate(bool interpolate);
  /// Moves the props to the world offset (x, y, z). Image actors move by the difference to
  /// their last offset through their user matrix unless imageActorPosition is set; text labels
  /// go to the lowest x and y of the other props.
  void setPosition(double x, double y, double z, bool imageActorPosition);
  /// One bit per prop; any other count leaves the props alone and hides the group.
  void setVisibilities(std::vector<bool> bits);
  void setVisible(bool visible);

  std::vector<vtkSmartPointer<vtkProp>> props;
  bool visible = false;
};
