#pragma once

#include <boost/numeric/ublas/matrix.hpp>  // for the base class
#include <cstddef>
#include <iosfwd>
#include <string>

#include "tavri/math/HomogeneousPoint.h"

namespace tavri::ms {

/// 4 × 4 homogeneous transform of doubles (pixel to world, world to pixel, registrations),
/// stored column by column: element (row, column) at row + 4 * column. Default: identity.
/// Taking over a general matrix takes its shape as long as it has at most 16 elements.
class TransformMatrix
    : public boost::numeric::ublas::bounded_matrix<double, 4, 4, boost::numeric::ublas::column_major> {
public:
  using Base = boost::numeric::ublas::bounded_matrix<double, 4, 4, boost::numeric::ublas::column_major>;

  TransformMatrix();

  /// InvalidParameterException when the matrix has more than 16 elements.
  template <typename Expression>
  TransformMatrix(const boost::numeric::ublas::matrix_expression<Expression>& matrix)  // implicit, like the base
      : Base(checkedTransformShape(matrix)) {}

  template <typename Expression>
  TransformMatrix& operator=(const boost::numeric::ublas::matrix_expression<Expression>& matrix) {
    Base::operator=(checkedTransformShape(matrix));
    return *this;
  }

private:
  template <typename Expression>
  static const boost::numeric::ublas::matrix_expression<Expression>& checkedTransformShape(
      const boost::numeric::ublas::matrix_expression<Expression>& matrix) {
    checkTransformCapacity(matrix().size1(), matrix().size2());
    return matrix;
  }
  static void checkTransformCapacity(std::size_t rows, std::size_t columns);
};

/// The matrix–vector product.
math::HomogeneousPoint multiplyTransform(const TransformMatrix& matrix, const math::HomogeneousPoint& point);

/// a × b.
TransformMatrix multiplyTransforms(const TransformMatrix& a, const TransformMatrix& b);

/// The inverse by LU factorisation with partial pivoting. Throws TavriException
/// "Cannot calculate inverse matrix." when the matrix is singular.
TransformMatrix invertTransform(const TransformMatrix& matrix);

/// The minimum-norm least-squares inverse, for transforms that may be singular; equal to
/// the inverse of a regular one. Throws TavriException "Cannot calculate inverse matrix."
/// when the decomposition does not converge.
TransformMatrix pseudoInvertTransform(const TransformMatrix& matrix);

/// One line per row: the row's elements separated by ", ", each line ended by std::endl.
/// Numbers take the stream's precision and flags but always the classic "." form.
std::ostream& writeTransform(std::ostream& out, const TransformMatrix& matrix);

/// The text form with the given number of significant digits (stored texts use 53).
std::string transformToString(const TransformMatrix& matrix, int precision);

/// Reads 16 elements row by row: each a white-space free token followed by one separator
/// character, taken up to its first "," as a classic-locale decimal number. When the stream
/// fails (a token or separator missing, a token that does not start with a number) the
/// matrix keeps its value; otherwise it becomes 4 × 4.
std::istream& readTransform(std::istream& in, TransformMatrix& matrix);

/// The text form as stream operators, so that boost::lexical_cast converts both ways; a
/// conversion from text must consume the whole text.
std::ostream& operator<<(std::ostream& out, const TransformMatrix& matrix);
std::istream& operator>>(std::istream& in, TransformMatrix& matrix);

}  // namespace tavri::ms
