#include "tavri/math/filtering/NaiveFilter.h"

#include <cblas.h>

#include "tavri/math/BlasIndex.h"
#include "tavri/math/filtering/BorderMode.h"
#include "tavri/math/filtering/ScratchBuffer.h"

namespace tavri::math::filtering {

namespace {

// Kernels from this length on take one dot product per output instead of one scaled
// addition of the whole signal per weight.
constexpr std::size_t kNaiveFilterDotKernelLength = 25;

struct NaiveFilterPaddedTag;

}  // namespace

NaiveFilter::NaiveFilter() : IMaskMatrixFilter<double>(ZEROS), IMaskVectorFilter<double>(ZEROS) {}

void NaiveFilter::apply(boost::numeric::ublas::vector<double>& signal) {
  const auto& kernel = IMaskVectorFilter<double>::mask_;
  const std::size_t length = kernel.size();
  if (signal.empty()) {
    return;
  }
  std::vector<double>& padded = scratchBuffer<NaiveFilterPaddedTag>(0);
  padVector(signal, length, IMaskVectorFilter<double>::borderMode_, padded);
  const double* in = padded.data();
  const double* weights = kernel.data().begin();
  double* out = signal.data().begin();
  if (length < kNaiveFilterDotKernelLength) {
    // Scale by the centre weight, then add each other weight times the shifted signal. Plain
    // loops rather than BLAS scal/axpy: the threaded BLAS would start its own threads for
    // long signals, also inside the callers' parallel loops.
    const std::size_t centre = length / 2;
    const std::size_t count = signal.size();
    double* __restrict target = out;
    for (std::size_t i = 0; i < count; ++i) {
      target[i] *= weights[centre];
    }
    for (std::size_t j = 0; j < length; ++j) {
      if (j != centre) {
        const double weight = weights[j];
        const double* __restrict source = in + j;
        for (std::size_t i = 0; i < count; ++i) {
          target[i] += weight * source[i];
        }
      }
    }
    return;
  }
  const int kernelLength = toBlasIndex(length);
  const auto n = static_cast<std::ptrdiff_t>(signal.size());
#pragma omp parallel for num_threads(2) schedule(static, 2000) if (parallel_ != 0)
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    out[i] = cblas_ddot(kernelLength, weights, 1, in + i, 1);
  }
}

void NaiveFilter::apply(boost::numeric::ublas::matrix<double>& image) {
  const auto& kernel = IMaskMatrixFilter<double>::mask_;
  const boost::numeric::ublas::matrix<double> padded = IMaskMatrixFilter<double>::pad(image);
  const std::size_t paddedColumns = padded.size2();
  const double* in = padded.data().begin();
  const double* weights = kernel.data().begin();
  double* out = image.data().begin();
  for (std::size_t i = 0; i < image.size1(); ++i) {
    for (std::size_t j = 0; j < image.size2(); ++j) {
      double sum = 0.0;
      for (std::size_t k = 0; k < kernel.size1(); ++k) {
        const double* row = in + (i + k) * paddedColumns + j;
        const double* weightRow = weights + k * kernel.size2();
        for (std::size_t l = 0; l < kernel.size2(); ++l) {
          sum += row[l] * weightRow[l];
        }
      }
      *out++ = sum;
    }
  }
}

}  // namespace tavri::math::filtering
