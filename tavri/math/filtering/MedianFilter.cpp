#include "tavri/math/filtering/MedianFilter.h"

#include <vector>

#include "tavri/math/filtering/BorderMode.h"
#include "tavri/math/filtering/Median.h"

namespace tavri::math::filtering {

MedianFilter::MedianFilter() : IMaskMatrixFilter<bool>(REPLICATE), IMaskVectorFilter<bool>(REPLICATE) {}

void MedianFilter::apply(boost::numeric::ublas::vector<double>& signal) {
  const auto& mask = IMaskVectorFilter<bool>::mask_;
  std::vector<std::size_t> offsets;
  for (std::size_t j = 0; j < mask.size(); ++j) {
    if (mask(j)) {
      offsets.push_back(j);
    }
  }
  if (offsets.empty()) {
    return;
  }
  const boost::numeric::ublas::vector<double> padded = IMaskVectorFilter<bool>::pad(signal);
  const double* in = padded.data().begin();
  double* out = signal.data().begin();
  std::vector<double> window(offsets.size());
  for (std::size_t i = 0; i < signal.size(); ++i) {
    for (std::size_t k = 0; k < offsets.size(); ++k) {
      window[k] = in[i + offsets[k]];
    }
    out[i] = medianInPlace(window.data(), window.size());
  }
}

void MedianFilter::apply(boost::numeric::ublas::matrix<double>& image) {
  const auto& mask = IMaskMatrixFilter<bool>::mask_;
  const boost::numeric::ublas::matrix<double> padded = IMaskMatrixFilter<bool>::pad(image);
  const std::size_t paddedColumns = padded.size2();
  std::vector<std::size_t> offsets;
  for (std::size_t k = 0; k < mask.size1(); ++k) {
    for (std::size_t l = 0; l < mask.size2(); ++l) {
      if (mask(k, l)) {
        offsets.push_back(k * paddedColumns + l);
      }
    }
  }
  if (offsets.empty()) {
    return;
  }
  const double* in = padded.data().begin();
  double* out = image.data().begin();
  std::vector<double> window(offsets.size());
  for (std::size_t i = 0; i < image.size1(); ++i) {
    for (std::size_t j = 0; j < image.size2(); ++j) {
      const double* origin = in + i * paddedColumns + j;
      for (std::size_t k = 0; k < offsets.size(); ++k) {
        window[k] = origin[offsets[k]];
      }
      *out++ = medianInPlace(window.data(), window.size());
    }
  }
}

void MedianFilter::apply(SpotGraph& graph) {
  checkSpotGraph(graph);
  if (graph.values.empty()) {
    return;
  }
  const std::size_t channels = graph.values[0].size();
  std::vector<boost::numeric::ublas::vector<double>> out(graph.values.size());
  std::vector<double> window;
  for (std::size_t i = 0; i < graph.values.size(); ++i) {
    out[i].resize(channels, false);
    for (std::size_t c = 0; c < channels; ++c) {
      window.clear();
      window.push_back(graph.values[i](c));
      for (const Neighbour& neighbour : graph.neighbours[i]) {
        window.push_back(graph.values[neighbour.index](c));
      }
      out[i](c) = medianInPlace(window.data(), window.size());
    }
  }
  graph.values.swap(out);
}

}  // namespace tavri::math::filtering
