#pragma once

#include <cstddef>

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/Callback.h"
#include "tavri/math/filtering/OmpResult.h"

namespace tavri::math::filtering {

/// Orthogonal matching pursuit over the convolution with a kernel (a peak shape): y ~ A x
/// with few non-zero x, where atom k is the kernel placed around position k (zero borders; an
/// even-length kernel gets a trailing 0). Repeatedly picks the atom that correlates most with
/// the residual (lowest index on ties), refits all chosen atoms by least squares and stops
/// after maxAtoms atoms, after as many atoms as y has entries, or when no correlation exceeds
/// the tolerance. It also stops, without taking it, at an atom that adds nothing new to the
/// chosen ones (one already chosen, or numerically in their span).
/// Reports its stages (step 0 of 0), asks for cancellation once before the pursuit and
/// reports progress i / maxAtoms after choosing atom i; a cancelled run returns no
/// coefficients. Signals and kernels with values that are not finite are refused.
OmpResult ompConvolution(const boost::numeric::ublas::vector<double>& kernel,
                         const boost::numeric::ublas::vector<double>& y, std::size_t maxAtoms, double tolerance,
                         Callback& callback);

}  // namespace tavri::math::filtering
