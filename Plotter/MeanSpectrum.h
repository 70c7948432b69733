#pragma once

#include <boost/numeric/ublas/vector.hpp>  // for the constructor's vectors

#include "Plotter/AbstractSpectrum.h"
#include "tavri/graphics/MeanSpectrumResolutionTreeNodeData.h"
#include "tavri/graphics/ResolutionTreeNode.h"

/// A mean spectrum: the mean line with a translucent band of one standard deviation around it.
class MeanSpectrum : public AbstractSpectrum<
                         tavri::graphics::ResolutionTreeNode<tavri::graphics::MeanSpectrumResolutionTreeNodeData>> {
public:
  /// Without variances (or with variances of another length) the band has zero width; an empty
  /// axis or means of another length make an item that draws nothing.
  MeanSpectrum(const boost::numeric::ublas::vector<double>& massAxis, const boost::numeric::ublas::vector<double>& means,
               const boost::numeric::ublas::vector<double>& variances, QObject* parent);

  void setShowStandardDeviation(bool show);
  bool getShowStandardDeviation() const { return showStandardDeviation_; }

  /// The line, then the band in the pen's colour at alpha 32 over it.
  void paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) override;

private:
  bool showStandardDeviation_ = true;
};
