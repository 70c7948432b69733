#pragma once

#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <cstdint>
#include <memory>
#include <set>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::algorithms {
class IPeakSelection;
}  // namespace tavri::ms::algorithms

namespace tavri::ms::pipeline::findpeaks {

/// Picks the peaks of one spectrum (a mean or skyline spectrum) and passes their bin indices on.
class PickOnSingle : public PipelineItem {
public:
  /// Registers "Intensities" and "Algorithm", both mandatory.
  PickOnSingle();

  /// Reports "Finding peaks", pushes the selected bins (the selection reports to the callback)
  /// and reports finished. Exceptions of the selection pass through; nothing is pushed then.
  void execute(Callback& callback) override;

  InputPort<boost::numeric::ublas::vector<double>> intensitiesInput_;
  InputPort<std::shared_ptr<algorithms::IPeakSelection>> selectionInput_;
  OutputPort<std::set<std::uint64_t>> peaksOutput_;
};

}  // namespace tavri::ms::pipeline::findpeaks
