/*
 * Draws one selectable dot of a box plot and reports selection changes to its parent box. The dot
 * paints itself only while selected, because itemChange keeps the no-contents flag opposite to the
 * selection state.
 */
#include "src/ViewManager/Views/BoxPlot/CloudParticle.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "src/ViewManager/Views/BoxPlot/Box.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotDotPictures.h"

// The rectangle is centred on the point: size 6 at (10, 20) covers (7, 17) to (13, 23).
CloudParticle::CloudParticle(std::pair<quint64, double> point, double x, double y, double size, QGraphicsItem* parent)
    : QGraphicsItem(parent),
      point_(point),
      x_(x),
      y_(y),
      size_(size),
      rect_(x - size / 2, y - size / 2, size, size) {
  setFlags(ItemIsSelectable | ItemHasNoContents);
}

QString CloudParticle::getToolTip() const {
  // Shown 1-based, as the spectra are counted for the user.
  return QCoreApplication::translate("CloudParticle", "Spectrum index: %0").replace("%0", QString::number(point_.first + 1));
}

void CloudParticle::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->drawImage(rect_, boxplotDotPicture(isSelected() ? BoxplotDot::SELECTED : BoxplotDot::OUTSIDE));
}

QVariant CloudParticle::itemChange(GraphicsItemChange change, const QVariant& value) {
  if (change == ItemSelectedHasChanged) {
    // Qt does not call paint while this flag is set, so selecting must clear it.
    setFlag(ItemHasNoContents, !value.toBool());
    if (auto* box = dynamic_cast<Box*>(parentItem())) box->onParticleSelectionChanged();
  }
  return QGraphicsItem::itemChange(change, value);
}
