/*
 * Subtracts the opened data from the original, which needs both at once because opening_
 * overwrites its argument. The vector overload saves the input in a scratch buffer and opens the
 * signal itself; the matrix overload opens a copy and subtracts that from the image.
 */
#include "tavri/math/morphology/WhiteTopHat.h"

#include <algorithm>

#include "tavri/math/filtering/BorderMode.h"
#include "tavri/math/filtering/ScratchBuffer.h"

namespace tavri::math::morphology {

namespace {
// Needs no definition: it only serves as the template argument that selects the scratch buffer.
struct WhiteTopHatInputTag;
}  // namespace

WhiteTopHat::WhiteTopHat()
    : filtering::IMaskMatrixFilter<bool>(filtering::REPLICATE), filtering::IMaskVectorFilter<bool>(filtering::REPLICATE) {}

void WhiteTopHat::apply(boost::numeric::ublas::vector<double>& signal) {
  // opening_ has its own mask and border mode, so they are passed on at each call to pick up
  // changes made since the last one.
  opening_.filtering::IMaskVectorFilter<bool>::setMask(filtering::IMaskVectorFilter<bool>::mask_);
  opening_.filtering::IMaskVectorFilter<bool>::setBorderMode(filtering::IMaskVectorFilter<bool>::borderMode_);
  std::vector<double>& input = filtering::scratchBuffer<WhiteTopHatInputTag>(signal.size());
  std::copy(signal.begin(), signal.end(), input.begin());
  opening_.apply(signal);
  double* v = signal.data().begin();
  for (std::size_t i = 0; i < input.size(); ++i) {
    v[i] = input[i] - v[i];
  }
}

void WhiteTopHat::apply(boost::numeric::ublas::matrix<double>& image) {
  opening_.filtering::IMaskMatrixFilter<bool>::setMask(filtering::IMaskMatrixFilter<bool>::mask_);
  opening_.filtering::IMaskMatrixFilter<bool>::setBorderMode(filtering::IMaskMatrixFilter<bool>::borderMode_);
  boost::numeric::ublas::matrix<double> opened = image;
  opening_.apply(opened);
  image -= opened;
}

}  // namespace tavri::math::morphology
