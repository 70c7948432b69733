/*
 * Draws the mean line through the base class, then a translucent deviation band built from the
 * same resolution tree on the same painter. The constructor turns the three vectors into that
 * tree. The band switch announces itself through emitItemChanged, so toggling it on a hidden item
 * stays silent.
 */
#include "Plotter/MeanSpectrum.h"

#include <QPainter>
#include <QTransform>

#include <cstdint>

#include "Plotter/QtPath.h"
#include "tavri/graphics/ResolutionTreeQueries.h"
#include "tavri/graphics/SpectrumResolutionTreeBuilder.h"

MeanSpectrum::MeanSpectrum(const boost::numeric::ublas::vector<double>& massAxis,
                           const boost::numeric::ublas::vector<double>& means,
                           const boost::numeric::ublas::vector<double>& variances, QObject* parent)
    : AbstractSpectrum(tavri::graphics::buildMeanSpectrumResolutionTree(massAxis, means, variances), parent) {}

void MeanSpectrum::setShowStandardDeviation(bool show) {
  if (show == showStandardDeviation_) return;
  showStandardDeviation_ = show;
  emitItemChanged();
}

void MeanSpectrum::paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) {
  if (!isVisible()) return;
  AbstractSpectrum::paint(painter, dataToPixel, pixelRect, visible);
  if (!showStandardDeviation_) return;
  QtPath band;
  // The band path is built in data coordinates, which is why it is mapped through dataToPixel
  // before it is drawn.
  tavri::graphics::emitDeviationBand(root(), visible.left(), visible.right(),
                                     static_cast<std::uint64_t>(pixelRect.width()), band);
  QColor color = pen.color();
  color.setAlpha(32);
  painter->save();
  painter->setBrush(color);
  painter->setPen(color);
  painter->setClipRect(pixelRect, Qt::ReplaceClip);
  painter->drawPath(dataToPixel.map(band.path()));
  painter->restore();
}
