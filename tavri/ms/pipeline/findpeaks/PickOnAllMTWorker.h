#pragma once

#include <boost/numeric/ublas/vector.hpp>  // for the spectra and the histogram

#include <cstddef>
#include <memory>

#include "tavri/Callback.h"

namespace tavri::ms::algorithms {
class IPeakSelection;
}  // namespace tavri::ms::algorithms

namespace tavri::ms::pipeline::findpeaks {

/// One worker of the multi-threaded peak picking: picks the peaks of the spectra it is handed
/// and counts them per bin in a histogram of its own, so workers never share counts.
class PickOnAllMTWorker {
public:
  /// The selection is shared with the other workers; the callback must outlive the worker.
  PickOnAllMTWorker(std::shared_ptr<algorithms::IPeakSelection> selection, std::size_t bins, Callback& callback);

  /// Picks the spectrum's peaks (the selection reports to the callback) and adds 1 at each of
  /// them. std::out_of_range "Peak selection returned bin <i> outside a spectrum of <n> bins"
  /// leaves the histogram unchanged.
  void process(const boost::numeric::ublas::vector<double>& spectrum);

  const boost::numeric::ublas::vector<double>& getHistogram() const { return histogram_; }

private:
  std::shared_ptr<algorithms::IPeakSelection> selection_;
  boost::numeric::ublas::vector<double> histogram_;
  Callback* callback_;
};

}  // namespace tavri::ms::pipeline::findpeaks
