/*
 * Copies three per-bin vectors and a spectrum count into one object, so later changes to the
 * caller's vectors do not reach it.
 */
#include "tavri/ms/algorithms/MeanSpectrumData.h"

#include "tavri/Assert.h"

namespace tavri::ms::algorithms {

MeanSpectrumData::MeanSpectrumData(const boost::numeric::ublas::vector<double>& ints,
                                   const boost::numeric::ublas::vector<double>& variance,
                                   const boost::numeric::ublas::vector<double>& skyline, std::uint64_t count)
    : intensities_(ints), variances_(variance), skyline_(skyline), count_(count) {
  // size() reports the length of the intensities alone, so equal lengths let one bin index serve
  // all three vectors.
  TAVRI_ASSERT(ints.size() == variance.size() && variance.size() == skyline.size(),
               "Require equal-sized vector data.");
}

}  // namespace tavri::ms::algorithms
