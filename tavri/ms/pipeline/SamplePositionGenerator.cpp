/*
 * Turns each m/z interval into its midpoint, so position i belongs to interval i.
 */
#include "tavri/ms/pipeline/SamplePositionGenerator.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/vector.hpp>

namespace tavri::ms::pipeline {

SamplePositionGenerator::SamplePositionGenerator() { registerInput(intervalsInput_, 1, ""); }

void SamplePositionGenerator::execute(Callback& callback) {
  callback.status(0, 0, "Generate sample position");
  const std::vector<boost::numeric::interval<double>>& intervals = *intervalsInput_.get();
  boost::numeric::ublas::vector<double> positions(intervals.size());
  // An interval from 1000 to 1004 gives 2004 * 0.5 = 1002; no intervals give an empty vector.
  for (std::size_t i = 0; i < intervals.size(); ++i) positions[i] = (intervals[i].lower() + intervals[i].upper()) * 0.5;
  positionsOutput_.push(positions);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
