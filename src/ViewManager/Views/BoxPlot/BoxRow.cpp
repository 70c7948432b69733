#include "src/ViewManager/Views/BoxPlot/BoxRow.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/ViewManager/Views/BoxPlot/Box.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotEntry.h"

BoxRow::BoxRow(std::vector<BoxplotEntry*> entries, int lineWidth, QGraphicsItem* parent) : QGraphicsItem(parent) {
  setFlag(ItemHasNoContents);
  double lo = std::numeric_limits<double>::max();
  double hi = std::numeric_limits<double>::lowest();
  for (const BoxplotEntry* entry : entries) {
    lo = std::min(lo, entry->getStatistic(BOXPLOT_MINIMUM));
    hi = std::max(hi, entry->getStatistic(BOXPLOT_MAXIMUM));
  }
  double range = hi - lo;
  // A row whose intensities are all one value would have boxes of width 0 and a rectangle of
  // height 0 that no transform can stretch: it gets a range of 1 about that value.
  if (!(range > 0) || !std::isfinite(range)) {
    range = 1;
    lo -= 0.5;
    hi += 0.5;
  }
  for (std::size_t j = 0; j < entries.size(); ++j) {
    auto* box = new Box(entries[j], range, lineWidth, this);
    // Flipped, so that intensity grows upwards; the boxes stand one and a half boxes apart.
    box->setTransform(QTransform(1, 0, 0, -1, 1.5 * static_cast<double>(j) * box->boundingRect().width(), 0));
    boxes_.push_back(box);
  }
  const double left = boxes_.front()->mapRectToParent(boxes_.front()->boundingRect()).left();
  const double right = boxes_.back()->mapRectToParent(boxes_.back()->boundingRect()).right();
  boundingRect_ = QRectF(left, -hi, right - left, range);
}

BoxRow::~BoxRow() = default;

void BoxRow::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}
