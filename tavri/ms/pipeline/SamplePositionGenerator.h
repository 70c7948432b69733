#pragma once

#include <boost/numeric/interval.hpp>      // for the intervals
#include <boost/numeric/ublas/fwd.hpp>  // names the vector; its users include <boost/numeric/ublas/vector.hpp>

#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tavri/ms/pipeline/OutputPort.h"
#include "tavri/ms/pipeline/PipelineItem.h"

namespace tavri::ms::pipeline {

/// The m/z positions of intervals: their centres.
class SamplePositionGenerator : public PipelineItem {
public:
  /// Registers the intervals, mandatory, unnamed.
  SamplePositionGenerator();

  /// Reports "Generate sample position"; pushes the centre of every interval, in order, and
  /// reports finished.
  void execute(Callback& callback) override;

  InputPort<std::vector<boost::numeric::interval<double>>> intervalsInput_;
  OutputPort<boost::numeric::ublas::vector<double>> positionsOutput_;
};

}  // namespace tavri::ms::pipeline
