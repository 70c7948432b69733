#include "tavri/math/morphology/WhiteTopHat.h"

#include "tavri/math/filtering/BorderMode.h"

namespace tavri::math::morphology {

WhiteTopHat::WhiteTopHat()
    : filtering::IMaskMatrixFilter<bool>(filtering::REPLICATE), filtering::IMaskVectorFilter<bool>(filtering::REPLICATE) {}

void WhiteTopHat::apply(boost::numeric::ublas::vector<double>& signal) {
  opening_.filtering::IMaskVectorFilter<bool>::setMask(filtering::IMaskVectorFilter<bool>::mask_);
  opening_.filtering::IMaskVectorFilter<bool>::setBorderMode(filtering::IMaskVectorFilter<bool>::borderMode_);
  boost::numeric::ublas::vector<double> opened = signal;
  opening_.apply(opened);
  signal -= opened;
}

void WhiteTopHat::apply(boost::numeric::ublas::matrix<double>& image) {
  opening_.filtering::IMaskMatrixFilter<bool>::setMask(filtering::IMaskMatrixFilter<bool>::mask_);
  opening_.filtering::IMaskMatrixFilter<bool>::setBorderMode(filtering::IMaskMatrixFilter<bool>::borderMode_);
  boost::numeric::ublas::matrix<double> opened = image;
  opening_.apply(opened);
  image -= opened;
}

}  // namespace tavri::math::morphology
