/*
 * Copies each spot's column of the observation matrix into a graph together with the spot's
 * coordinates, lets smoothSpots work on the graph and writes the columns back. Column i, graph
 * node i and entry i of the spot list stand for the same spot throughout. Strength NONE skips all
 * of this, and each failure returns before anything is pushed.
 */
#include "tavri/ms/pipeline/Smoothing.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <utility>

#include "tavri/math/filtering/SpotGraph.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/pipeline/observationsMatchSpots.h"
#include "tavri/ms/pipeline/pushMoved.h"
#include "tavri/ms/pipeline/smoothSpots.h"

namespace tavri::ms::pipeline {

Smoothing::Smoothing() {
  registerInput(observationsInput_, 1, "Observations");
  registerInput(spotsInput_, 1, "SpotList");
  registerInput(storageInput_, 1, "Storage");
  registerInput(strengthInput_, 1, "Strength");
}

void Smoothing::execute(Callback& callback) {
  callback.status(0, 0, "Smoothing observations");
  math::SampleMatrix observations = observationsInput_.takeValue();
  const SmoothingStrength strength = *strengthInput_.get();
  if (strength == SmoothingStrength::NONE) {
    pushMoved(observationsOutput_, std::move(observations));
    callback.finished();
    return;
  }

  const SpotList spots = *spotsInput_.get();
  // The columns are addressed by spot position below, so the counts have to agree first.
  if (!observationsMatchSpots(observations, spots, callback)) return;
  const std::shared_ptr<IStorage> storage = *storageInput_.get();
  // A null storage counts as having no registration, so both end in the same error.
  const std::shared_ptr<Registration> registration = storage ? storage->getRegistration() : nullptr;
  if (!registration) {
    callback.error("The project has no registration");
    return;
  }

  const std::size_t n = spots.size();
  math::filtering::SpotGraph graph;
  graph.values.resize(n);
  graph.positions.resize(n);
  graph.neighbours.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    graph.values[i] = boost::numeric::ublas::column(observations, i);
    const auto coordinate = registration->getCoordinate(spots[i]);
    graph.positions[i] = {coordinate(0), coordinate(1), coordinate(2)};
  }
  // Returning here keeps the values of an unfinished run from being written back.
  if (!smoothSpots(graph, *registration, spots, strength, callback)) return;
  for (std::size_t i = 0; i < n; ++i) boost::numeric::ublas::column(observations, i) = graph.values[i];
  pushMoved(observationsOutput_, std::move(observations));
  callback.finished();
}

}  // namespace tavri::ms::pipeline
