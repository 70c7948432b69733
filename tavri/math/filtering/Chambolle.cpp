#include "tavri/math/filtering/Chambolle.h"

#include <array>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/InvalidParameterException.h"

namespace tavri::math::filtering {

namespace {

constexpr double kChambolleStep = 0.25;
// Smaller graphs stay on the calling thread: two thread barriers per iteration cost more
// than the work on them.
constexpr std::ptrdiff_t kChambolleParallelSpots = 65536;

void chambolleCheckStrength(double strength) {
  if (!(strength > 0.0)) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "Total-variation strength must be greater than 0, got " << strength;
    throw InvalidParameterException(text.str());
  }
}

}  // namespace

Chambolle::Chambolle(double strength, std::size_t iterations) : iterations_(iterations) { lambda_ = strength; }

void Chambolle::apply(SpotGraph& graph) { apply(graph, std::vector<double>(graph.values.size(), lambda_)); }

void Chambolle::apply(SpotGraph& graph, const std::vector<double>& weights) {
  checkSpotGraph(graph);
  const std::size_t spots = graph.values.size();
  if (weights.size() != spots) {
    throw InvalidParameterException("Total-variation filter got " + std::to_string(weights.size()) +
                                    " weights for " + std::to_string(spots) + " spots");
  }
  for (const double weight : weights) {
    chambolleCheckStrength(weight);
  }
  if (spots == 0) {
    return;
  }
  std::vector<double> channel(spots);
  for (std::size_t c = 0; c < graph.values[0].size(); ++c) {
    for (std::size_t i = 0; i < spots; ++i) {
      channel[i] = graph.values[i](c);
    }
    denoiseChannel(graph, weights, channel);
    for (std::size_t i = 0; i < spots; ++i) {
      graph.values[i](c) = channel[i];
    }
  }
}

void Chambolle::denoiseChannel(const SpotGraph& graph, const std::vector<double>& weights,
                               std::vector<double>& values) {
  const auto spots = static_cast<std::ptrdiff_t>(values.size());
  std::size_t axes = 0;
  for (const auto& records : graph.neighbours) {
    if (!records.empty()) {
      axes = records.front().direction.size();
      break;
    }
  }
  if (axes == 0) {
    return;
  }
  dual_.assign(values.size(), boost::numeric::ublas::zero_vector<double>(axes));
  std::vector<double> primal(values.size());
  for (std::ptrdiff_t i = 0; i < spots; ++i) {
    primal[i] = values[i] / weights[i];
  }

  const bool parallel = spots >= kChambolleParallelSpots;
  for (std::size_t iteration = 0; iteration < iterations_; ++iteration) {
    // Dual step: reads the primal values of the previous iteration, writes only p_i.
#pragma omp parallel for schedule(static) if (parallel)
    for (std::ptrdiff_t i = 0; i < spots; ++i) {
      std::array<double, std::tuple_size_v<decltype(Neighbour::direction)>> gradient{};
      double squaredNorm = 0.0;
      for (std::size_t k = 0; k < axes; ++k) {
        double sum = 0.0;
        std::size_t count = 0;
        for (const Neighbour& neighbour : graph.neighbours[i]) {
          const double e = neighbour.direction[k];
          if (e > 0.0) {
            sum += (primal[neighbour.index] - primal[i]) * e / neighbour.distance;
            ++count;
          }
        }
        gradient[k] = count == 0 ? 0.0 : sum / static_cast<double>(count);
        squaredNorm += gradient[k] * gradient[k];
      }
      const double scale = 1.0 + kChambolleStep * std::sqrt(squaredNorm);
      boost::numeric::ublas::vector<double>& p = dual_[i];
      for (std::size_t k = 0; k < axes; ++k) {
        p(k) = (p(k) - kChambolleStep * gradient[k]) / scale;
      }
    }
    // Primal step: reads the dual field of this iteration, writes only u_i.
#pragma omp parallel for schedule(static) if (parallel)
    for (std::ptrdiff_t i = 0; i < spots; ++i) {
      const boost::numeric::ublas::vector<double>& p = dual_[i];
      double divergence = 0.0;
      for (std::size_t k = 0; k < axes; ++k) {
        double sum = 0.0;
        std::size_t count = 0;
        for (const Neighbour& neighbour : graph.neighbours[i]) {
          const double e = neighbour.direction[k];
          if (e < 0.0) {
            sum += (dual_[neighbour.index](k) - p(k)) * e / neighbour.distance;
            ++count;
          }
        }
        // Beyond the border the dual field counts as 0.
        divergence += count == 0 ? p(k) : sum / static_cast<double>(count);
      }
      primal[i] = values[i] / weights[i] - divergence;
    }
  }
  for (std::ptrdiff_t i = 0; i < spots; ++i) {
    values[i] = primal[i] * weights[i];
  }
}

void Chambolle::apply(boost::numeric::ublas::matrix<double>& image) {
  chambolleCheckStrength(lambda_);
  const std::size_t rows = image.size1();
  const std::size_t columns = image.size2();
  if (rows == 0 || columns == 0) {
    return;
  }
  const double lambda = lambda_;
  // Column-major copies; the dual arrays have one leading zero so that the backward
  // references of the first row and column read 0 without a branch.
  std::vector<double> data(rows * columns);
  std::vector<double> scaled(rows * columns);
  std::vector<double> dualRows(rows * columns + 1, 0.0);
  std::vector<double> dualColumns(rows * columns + rows, 0.0);
  const double* in = image.data().begin();
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      scaled[r + c * rows] = in[r * columns + c] / lambda;
    }
  }
  data = scaled;
  double* pr = dualRows.data() + 1;
  double* pc = dualColumns.data() + rows;

  for (std::size_t iteration = 0; iteration < iterations_; ++iteration) {
    // Column by column, row by row: the lower and right neighbours still hold the previous
    // iteration's values when this pixel's gradient is taken.
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t right = c + 1 < columns ? rows : 0;
      for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t k = r + c * rows;
        const std::size_t down = r + 1 < rows ? 1 : 0;
        const double gradientRow = kChambolleStep * (data[k + down] - data[k]);
        const double gradientColumn = kChambolleStep * (data[k + right] - data[k]);
        const double t = 1.0 / (1.0 + std::sqrt(gradientRow * gradientRow + gradientColumn * gradientColumn));
        pr[k] = (pr[k] - gradientRow) * t;
        pc[k] = (pc[k] - gradientColumn) * t;
        // The row above the first row reads the leading zero of pr; in later columns the first
        // row reads pr of the previous column's last row, which stays 0.
        data[k] = scaled[k] - (pr[k] - pr[k - 1] + pc[k] - pc[k - rows]);
      }
    }
  }
  double* out = image.data().begin();
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      out[r * columns + c] = lambda * data[r + c * rows];
    }
  }
}

}  // namespace tavri::math::filtering
