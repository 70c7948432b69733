#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

#include <vtkSmartPointer.h>

#include "src/ViewManager/ViewItems/PropGroup.h"

class TavriLabModel;
class vtkPlane;
class vtkProp;

/// What the spatial views draw of one object of the GUI model: its props per view (stack, tile
/// and 3-D), whether they are shown, their place and the 3-D display and clip modes.
class AbstractViewItem : public QObject {
  Q_OBJECT

public:
  /// The view a prop group belongs to.
  enum ViewType { STACK = 0, TILE = 1, THREE_D = 2 };
  /// The kinds of items, in drawing and listing order.
  enum ViewItemType { REGISTERED_IMAGE = 0, MZ_IMAGE = 1, COMPONENT_ANALYSIS = 2, LABELS = 3, REGION = 4 };

  AbstractViewItem(TavriLabModel* model, bool threeDEnabled, QObject* parent = nullptr);
  ~AbstractViewItem() override;

  virtual int itemType() const = 0;
  /// 0 "Slices", 1 "Volumes"; a new mode rebuilds the 3-D props.
  virtual void setDisplayMode(int mode);
  /// 0 none, 1 clipping, 2 slicing; a new mode rebuilds the 3-D props.
  virtual void setClipMode(int mode);
  /// Moves the props of the view's group to the world offset (x, y, z).
  virtual void setPosition(double x, double y, double z, int view);
  virtual void rebuild3D() = 0;
  /// Rebuilds the whole item from its model.
  virtual void update() = 0;

  /// 1 the tile group, 2 the 3-D group, any other value the stack group.
  PropGroup& getProps(int view);
  std::array<double, 6> getBounds(int view);
  vtkSmartPointer<vtkPlane> getClippingPlane() const;
  bool containsProp(const vtkProp* prop) const;
  bool isTranslucent() const { return translucent_; }
  bool isVisible() const { return visible_; }
  int getDisplayMode() const { return displayMode_; }
  int getClipMode() const { return clipMode_; }
  bool isThreeDEnabled() const { return threeDEnabled_; }
  /// Stores the flag only; the caller rebuilds.
  void setThreeDEnabled(bool enabled);
  /// "Slices" or "Volumes", exactly; any other text does nothing.
  void setDisplayMode(const QString& mode);
  static QStringList getDisplayModeNames();
  /// The flag, then every group shown or hidden.
  void setVisible(bool visible);

Q_SIGNALS:
  /// Props were rebuilt, added, removed or shown or hidden: the views collect them again.
  void imageChanged();
  /// Only colours, opacities or line styles changed: the views render again.
  void imagePropertiesChanged();

protected:
  int displayMode_ = 0;
  int clipMode_ = 0;
  TavriLabModel* model_;
  PropGroup stackProps_;
  PropGroup threeDProps_;
  PropGroup tileProps_;
  vtkSmartPointer<vtkPlane> clippingPlane_;
  bool visible_ = false;
  bool threeDEnabled_;
  bool translucent_ = false;
};
