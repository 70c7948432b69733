#include "tavri/math/filtering/MeanFilter.h"

#include <algorithm>
#include <vector>

#include "tavri/InvalidParameterException.h"

namespace tavri::math::filtering {

MeanFilter::MeanFilter(std::size_t window) {
  if (window == 0) {
    throw InvalidParameterException("The window of a mean filter must hold at least one entry");
  }
  left_ = window / 2;
  right_ = window - 1 - window / 2;
}

void MeanFilter::apply(boost::numeric::ublas::vector<double>& signal) {
  const std::size_t n = signal.size();
  double* v = signal.data().begin();
  const double divisor = static_cast<double>(left_ + right_ + 1);
  // One running sum over the whole signal: one addition and one subtraction per entry.
  double sum = 0.0;
  for (std::size_t i = 0; i < right_ && i < n; ++i) {
    sum += v[i];
  }
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i + right_ < n) {
      sum += v[i + right_];
    }
    if (i > left_) {
      sum -= v[i - left_ - 1];
    }
    out[i] = sum / divisor;
  }
  std::copy(out.begin(), out.end(), v);
}

void MeanFilter::apply(SpotGraph& graph) {
  checkSpotGraph(graph);
  std::vector<boost::numeric::ublas::vector<double>> out(graph.values.size());
  for (std::size_t i = 0; i < graph.values.size(); ++i) {
    boost::numeric::ublas::vector<double> sum = graph.values[i];
    for (const Neighbour& neighbour : graph.neighbours[i]) {
      sum += graph.values[neighbour.index];
    }
    out[i] = sum / static_cast<double>(graph.neighbours[i].size() + 1);
  }
  graph.values.swap(out);
}

}  // namespace tavri::math::filtering
