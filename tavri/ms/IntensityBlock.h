#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the blocks; their users include <boost/numeric/ublas/matrix.hpp>

namespace tavri::ms {

/// A block of intensities, one row per bin and one column per spot, each spot's spectrum
/// contiguous: the natural layout for reading spectra.
using ColumnMajorIntensityBlock = boost::numeric::ublas::matrix<float, boost::numeric::ublas::column_major>;
/// The same block with each ion image contiguous: the natural layout for reading images.
using RowMajorIntensityBlock = boost::numeric::ublas::matrix<float, boost::numeric::ublas::row_major>;

}  // namespace tavri::ms
