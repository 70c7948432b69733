/*
 * Keeps an item's visibility; setVisible emits directly because emitItemChanged would stay silent
 * once visible_ is false.
 */
#include "Plotter/PlotItem.h"

PlotItem::PlotItem(QObject* parent) : QObject(parent) {}

QString PlotItem::getToolTip(const PlotHit& /*hit*/) const { return QString(); }

void PlotItem::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Q_EMIT itemChanged();
}

void PlotItem::emitItemChanged() {
  if (visible_) Q_EMIT itemChanged();
}
