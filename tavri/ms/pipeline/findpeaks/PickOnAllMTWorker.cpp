/*
 * Runs the shared peak selection on one spectrum per call and adds the returned bins to a
 * histogram whose length is fixed at construction, so the counts build up from call to call.
 */
#include "tavri/ms/pipeline/findpeaks/PickOnAllMTWorker.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "tavri/ForwardCallback.h"
#include "tavri/ms/algorithms/IPeakSelection.h"

namespace tavri::ms::pipeline::findpeaks {

PickOnAllMTWorker::PickOnAllMTWorker(std::shared_ptr<algorithms::IPeakSelection> selection, std::size_t bins,
                                     Callback& callback)
    : selection_(std::move(selection)), histogram_(bins, 0.0), callback_(&callback) {}

void PickOnAllMTWorker::process(const boost::numeric::ublas::vector<double>& spectrum) {
  ForwardCallback forward(*callback_, 0, 0);
  const std::set<std::uint64_t> peaks = selection_->selectPeaks(spectrum, forward);
  // The set is ascending: its last index is the largest.
  if (!peaks.empty() && *peaks.rbegin() >= histogram_.size()) {
    throw std::out_of_range("Peak selection returned bin " + std::to_string(*peaks.rbegin()) +
                            " outside a spectrum of " + std::to_string(histogram_.size()) + " bins");
  }
  // The indices need no check here, since the largest has passed: with 4 bins, the set {1, 4}
  // throws before bin 1 is counted.
  for (const std::uint64_t peak : peaks) {
    histogram_[peak] += 1.0;
  }
}

}  // namespace tavri::ms::pipeline::findpeaks
