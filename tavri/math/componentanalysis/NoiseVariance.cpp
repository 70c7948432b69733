/*
 * Estimates how noisy the spectra are by smoothing them over neighbouring spots and taking the
 * median squared difference from the originals. Spectra and positions go into a SpotGraph,
 * NeighbourSearch supplies its links, and MeanFilter replaces its values.
 */
#include "tavri/math/componentanalysis/NoiseVariance.h"

#include <string>

#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/NoCallback.h"
#include "tavri/math/componentanalysis/FactorizationSteps.h"
#include "tavri/math/filtering/MeanFilter.h"
#include "tavri/math/filtering/Median.h"
#include "tavri/math/filtering/NeighbourSearch.h"
#include "tavri/math/filtering/SpotGraph.h"
#include "tavri/math/metrics/l2Norm.h"

namespace tavri::math::componentanalysis {

double estimateNoiseVariance(const SampleMatrix& data, const std::vector<std::array<double, 3>>& positions,
                             double radius) {
  requireNonEmptyData(data);
  const std::size_t bins = data.size1();
  const std::size_t spots = data.size2();
  if (positions.size() != spots) {
    throw InvalidParameterException("Expected one position per spectrum, got " + std::to_string(positions.size()) +
                                    " positions for " + std::to_string(spots) + " spectra.");
  }

  filtering::SpotGraph graph;
  graph.positions = positions;
  graph.values.resize(spots);
  // The graph gets its own copy of the spectra, so data still holds the unsmoothed values for the
  // comparison below.
  for (std::size_t j = 0; j < spots; ++j) graph.values[j] = boost::numeric::ublas::column(data, j);

  const metrics::l2Norm euclidean;
  filtering::NeighbourSearch search(euclidean, radius, 8);
  NoCallback ignored;
  search.findNeighbours(positions, ignored);
  // The neighbours have to be in place before the filter runs, as they decide which spectra are
  // averaged.
  graph.neighbours = search.getNeighbours();

  filtering::MeanFilter mean(1);
  mean.apply(graph);

  std::vector<double> residuals;
  residuals.reserve(bins * spots);
  for (std::size_t j = 0; j < spots; ++j) {
    for (std::size_t b = 0; b < bins; ++b) {
      const double difference = graph.values[j][b] - data(b, j);
      residuals.push_back(difference * difference);
    }
  }
  // The median resists a few large deviations: squared differences 0, 1 and 100 give 1, where
  // their mean would be about 33.7.
  return filtering::medianInPlace(residuals.data(), residuals.size());
}

}  // namespace tavri::math::componentanalysis
