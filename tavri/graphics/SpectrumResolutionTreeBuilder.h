#pragma once

#include <boost/numeric/ublas/vector.hpp>  // for the input vectors

#include "tavri/graphics/MeanSpectrumResolutionTreeNodeData.h"
#include "tavri/graphics/ResolutionTree.h"
#include "tavri/graphics/ResolutionTreeNode.h"
#include "tavri/graphics/SpectrumResolutionTreeNodeData.h"

namespace tavri::graphics {

/// The tree of a single spectrum; massAxis ascending. NaN intensities count as 0. Throws the
/// library assertion "Intensity and Massaxis vector need to have the same size." when the
/// lengths differ. An empty spectrum gives one node with every value 0.
ResolutionTree<ResolutionTreeNode<SpectrumResolutionTreeNodeData>> buildSpectrumResolutionTree(
    const boost::numeric::ublas::vector<double>& massAxis, const boost::numeric::ublas::vector<double>& intensities);

/// The tree of a mean spectrum with its standard-deviation band. An empty axis or means of
/// another length give one node with every value 0. Variances of another length than the
/// axis (none at all included) count as none: the mean is drawn with a zero band.
ResolutionTree<ResolutionTreeNode<MeanSpectrumResolutionTreeNodeData>> buildMeanSpectrumResolutionTree(
    const boost::numeric::ublas::vector<double>& massAxis, const boost::numeric::ublas::vector<double>& means,
    const boost::numeric::ublas::vector<double>& variances);

}  // namespace tavri::graphics
