#pragma once

#include <QString>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/Quantity.h"

/// The texts shown for a selection of m/z intervals: "None", "Multi", or one interval's
/// centre with its half width ("500 m/z ± 0.250  Da").
class MzIntervalDisplay {
public:
  MzIntervalDisplay(tavri::ms::MzRange::Range intervals, tavri::ms::QuantityUnit unit, int precision);

  QString getCentroidText() const;
  QString toString() const;
  double getCentroid() const { return centroid_; }
  double getWidth() const { return width_; }
  QString getWidthText() const { return widthText_; }

private:
  double centroid_ = -1;
  QString centroidText_;
  double width_ = -1;
  QString widthText_;
  tavri::ms::QuantityUnit unit_;
};
