#include "tavri/math/morphology/Opening.h"

#include "tavri/math/filtering/BorderMode.h"

namespace tavri::math::morphology {

Opening::Opening()
    : filtering::IMaskMatrixFilter<bool>(filtering::REPLICATE), filtering::IMaskVectorFilter<bool>(filtering::REPLICATE) {}

void Opening::apply(boost::numeric::ublas::vector<double>& signal) {
  const auto& mask = filtering::IMaskVectorFilter<bool>::mask_;
  const int borderMode = filtering::IMaskVectorFilter<bool>::borderMode_;
  // The members follow this filter's mask and border mode at every call.
  erosion_.filtering::IMaskVectorFilter<bool>::setMask(mask);
  erosion_.filtering::IMaskVectorFilter<bool>::setBorderMode(borderMode);
  erosion_.apply(signal);

  boost::numeric::ublas::vector<bool> reflected(mask.size());
  for (std::size_t j = 0; j < mask.size(); ++j) {
    reflected(mask.size() - 1 - j) = mask(j);
  }
  dilatation_.filtering::IMaskVectorFilter<bool>::setMask(reflected);
  dilatation_.filtering::IMaskVectorFilter<bool>::setBorderMode(borderMode);
  dilatation_.apply(signal);
}

void Opening::apply(boost::numeric::ublas::matrix<double>& image) {
  const auto& mask = filtering::IMaskMatrixFilter<bool>::mask_;
  const int borderMode = filtering::IMaskMatrixFilter<bool>::borderMode_;
  erosion_.filtering::IMaskMatrixFilter<bool>::setMask(mask);
  erosion_.filtering::IMaskMatrixFilter<bool>::setBorderMode(borderMode);
  erosion_.apply(image);

  dilatation_.filtering::IMaskMatrixFilter<bool>::setMask(reflect(mask));
  dilatation_.filtering::IMaskMatrixFilter<bool>::setBorderMode(borderMode);
  dilatation_.apply(image);
}

boost::numeric::ublas::matrix<bool> Opening::reflect(const boost::numeric::ublas::matrix<bool>& mask) {
  // Erosion element (i, j) covers the offset (i - top, j - left); its reflection must cover
  // the negated offset around the centre of the odd-sized result. For an odd size that is the
  // 180 degree rotation; for an even size the rotated elements lie one row (column) before the
  // centre of the result, and the added false row (column) comes last.
  const std::size_t rows = mask.size1() % 2 == 1 ? mask.size1() : mask.size1() + 1;
  const std::size_t columns = mask.size2() % 2 == 1 ? mask.size2() : mask.size2() + 1;
  boost::numeric::ublas::matrix<bool> reflected(rows, columns, false);
  for (std::size_t i = 0; i < mask.size1(); ++i) {
    for (std::size_t j = 0; j < mask.size2(); ++j) {
      reflected(mask.size1() - 1 - i, mask.size2() - 1 - j) = mask(i, j);
    }
  }
  return reflected;
}

}  // namespace tavri::math::morphology
