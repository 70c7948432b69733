#pragma once

#include <boost/numeric/ublas/vector.hpp>  // for the constructor's vectors

#include "Plotter/AbstractSpectrum.h"
#include "tavri/graphics/ResolutionTreeNode.h"
#include "tavri/graphics/SpectrumResolutionTreeNodeData.h"

/// A single spectrum: one intensity per m/z.
class Spectrum
    : public AbstractSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::SpectrumResolutionTreeNodeData>> {
public:
  /// Throws the tree builder's assertion when the lengths differ; no item is made then.
  Spectrum(const boost::numeric::ublas::vector<double>& massAxis,
           const boost::numeric::ublas::vector<double>& intensities, QObject* parent);
};
