/*
 * Works out the texts for a selection of m/z intervals once, in the constructor; the getters
 * return what was stored there. No interval or several give a fixed word and leave centre and
 * width at -1, while a single one gives its centre and its half width in the chosen unit.
 */
#include "Common/MzIntervalDisplay.h"

#include <QObject>
#include <boost/numeric/interval.hpp>

#include "Common/formatNumber.h"

using tavri::ms::QuantityUnit;

MzIntervalDisplay::MzIntervalDisplay(tavri::ms::MzRange::Range intervals, QuantityUnit unit, int precision)
    : unit_(unit) {
  if (intervals.empty()) {
    centroidText_ = QObject::tr("None");
    return;
  }
  if (intervals.size() > 1) {
    centroidText_ = QObject::tr("Multi");
    return;
  }
  const double lower = intervals.front().lower();
  const double upper = intervals.front().upper();
  centroid_ = (lower + upper) / 2;
  centroidText_ = QObject::tr("%1 m/z").arg(formatNumber(centroid_, precision));
  // Half the interval, because the text reads as ±: 499.75 to 500.25 gives 0.25, shown as 500 ppm
  // or 250 mDa.
  const double half = upper - centroid_;
  QString unitText;
  switch (unit) {
    case QuantityUnit::PERCENT:
      width_ = centroid_ == 0 ? 0 : half / centroid_ * 100;
      unitText = " %";
      break;
    case QuantityUnit::PPM:
      width_ = centroid_ == 0 ? 0 : half / centroid_ * 1000000;
      unitText = " ppm";
      break;
    case QuantityUnit::MILLI_DALTON:
      width_ = half * 1000;
      unitText = " mDa";
      break;
    case QuantityUnit::DALTON:
      width_ = half;
      unitText = " Da";
      break;
  }
  widthText_ = QObject::tr("%1 %2").arg(QString::number(width_, 'f', 3), unitText);
}

QString MzIntervalDisplay::getCentroidText() const {
  return centroidText_;
}

QString MzIntervalDisplay::toString() const {
  // -1 marks "None" and "Multi", which have no width text to append.
  if (centroid_ != -1) return QObject::tr("%1 ± %2").arg(centroidText_, widthText_);
  return centroidText_;
}
