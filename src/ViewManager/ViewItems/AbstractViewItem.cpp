/*
 * Keeps what the drawn items have in common: a prop group per view, a clipping plane, and the
 * display, clip and visibility settings. A new mode is stored first and then passed on by running
 * the subclass's rebuild3D, which reads the stored field. No method here emits a signal itself;
 * subclasses do that once their props are ready.
 */
#include "src/ViewManager/ViewItems/AbstractViewItem.h"

#include <vtkPlane.h>

AbstractViewItem::AbstractViewItem(TavriLabModel* model, bool threeDEnabled, QObject* parent)
    : QObject(parent), model_(model), clippingPlane_(vtkSmartPointer<vtkPlane>::New()), threeDEnabled_(threeDEnabled) {}

AbstractViewItem::~AbstractViewItem() = default;

void AbstractViewItem::setDisplayMode(int mode) {
  if (mode == displayMode_) return;
  displayMode_ = mode;
  rebuild3D();
}

void AbstractViewItem::setClipMode(int mode) {
  if (mode == clipMode_) return;
  clipMode_ = mode;
  rebuild3D();
}

void AbstractViewItem::setPosition(double x, double y, double z, int view) {
  getProps(view).setPosition(x, y, z, false);
}

PropGroup& AbstractViewItem::getProps(int view) {
  switch (view) {
    case TILE:
      return tileProps_;
    case THREE_D:
      return threeDProps_;
    default:
      return stackProps_;
  }
}

std::array<double, 6> AbstractViewItem::getBounds(int view) { return getProps(view).getBounds(); }

vtkSmartPointer<vtkPlane> AbstractViewItem::getClippingPlane() const { return clippingPlane_; }

bool AbstractViewItem::containsProp(const vtkProp* prop) const {
  return stackProps_.contains(prop) || tileProps_.contains(prop) || threeDProps_.contains(prop);
}

void AbstractViewItem::setThreeDEnabled(bool enabled) { threeDEnabled_ = enabled; }

void AbstractViewItem::setDisplayMode(const QString& mode) {
  // indexOf gives -1 for an unknown name, which must not reach the integer overload as a mode.
  const int index = getDisplayModeNames().indexOf(mode);
  if (index >= 0) setDisplayMode(index);
}

// The position in this list is the mode number, so the order matters: "Volumes" gives 1.
QStringList AbstractViewItem::getDisplayModeNames() { return {"Slices", "Volumes"}; }

void AbstractViewItem::setVisible(bool visible) {
  visible_ = visible;
  stackProps_.setVisible(visible);
  tileProps_.setVisible(visible);
  threeDProps_.setVisible(visible);
}
