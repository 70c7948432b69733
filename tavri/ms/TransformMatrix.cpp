/*
 * Multiplies, inverts and converts to and from text the 4 × 4 transforms held in a bounded matrix
 * of 16 elements. Products and inverses arise as general matrix results and come back through the
 * converting constructor, which checks the shape before the base class takes the elements. Text
 * leaves through writeTransform() and enters through readTransform(); transformToString() and the
 * stream operators are thin layers over these two.
 */
#include "tavri/ms/TransformMatrix.h"

#include <boost/numeric/ublas/matrix.hpp>
#include <charconv>
#include <istream>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/MatrixInversion.h"

namespace tavri::ms {

namespace {

// Classic "." form whatever the stream's or the process's locale, with the stream's precision and flags.
std::string formatTransformElement(const std::ostream& out, double value) {
  std::ostringstream number;
  number.imbue(std::locale::classic());
  number.flags(out.flags());
  number.precision(out.precision());
  number << value;
  return number.str();
}

// The decimal number at the start of the token up to its first ","; locale independent.
bool parseTransformElement(const std::string& token, double& value) {
  const std::string text = token.substr(0, token.find(','));
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // std::from_chars takes a minus sign but rejects a plus sign, so a leading plus is stepped over
  // first.
  if (begin != end && *begin == '+') ++begin;
  const auto parsed = std::from_chars(begin, end, value);
  // Only the start of the text has to be a number: "1.5abc" gives 1.5, while an empty text fails.
  return parsed.ec == std::errc();
}

}  // namespace

TransformMatrix::TransformMatrix() : Base(boost::numeric::ublas::identity_matrix<double>(4)) {}

void TransformMatrix::checkTransformCapacity(std::size_t rows, std::size_t columns) {
  // Testing each dimension first keeps the product from wrapping around for huge sizes. A 2 x 8
  // matrix passes with 16 elements, a 5 x 4 one fails with 20.
  if (rows > 16 || columns > 16 || rows * columns > 16) {
    throw InvalidParameterException("A transform matrix holds at most 16 elements, not " + std::to_string(rows) +
                                    " x " + std::to_string(columns) + ".");
  }
}

math::HomogeneousPoint multiplyTransform(const TransformMatrix& matrix, const math::HomogeneousPoint& point) {
  return boost::numeric::ublas::prod(matrix, point);
}

TransformMatrix multiplyTransforms(const TransformMatrix& a, const TransformMatrix& b) {
  // Applied to a point, the result acts as b first and then a, so the argument order matters.
  return TransformMatrix(boost::numeric::ublas::prod(a, b));
}

TransformMatrix invertTransform(const TransformMatrix& matrix) {
  return TransformMatrix(math::invertMatrix(math::SampleMatrix(matrix)));
}

TransformMatrix pseudoInvertTransform(const TransformMatrix& matrix) {
  return TransformMatrix(math::pseudoInvertMatrix(math::SampleMatrix(matrix)));
}

std::ostream& writeTransform(std::ostream& out, const TransformMatrix& matrix) {
  for (std::size_t row = 0; row < matrix.size1(); ++row) {
    for (std::size_t column = 0; column < matrix.size2(); ++column) {
      if (column > 0) out << ", ";
      out << formatTransformElement(out, matrix(row, column));
    }
    out << std::endl;
  }
  return out;
}

std::string transformToString(const TransformMatrix& matrix, int precision) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(precision);
  writeTransform(out, matrix);
  return out.str();
}

std::istream& readTransform(std::istream& in, TransformMatrix& matrix) {
  // Elements are collected in a local matrix, so a failure half way through cannot leave the
  // caller's matrix partly overwritten.
  TransformMatrix read;
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      std::string token;
      if (!(in >> token)) return in;
      // In "1, 0" the token is "1," and this takes the blank. After the last element it takes the
      // line end, so text from writeTransform() is consumed completely; at the end of the stream
      // get() sets failbit.
      in.get();  // the separator after the token: the blank after a comma or the line end
      if (!parseTransformElement(token, read(row, column))) {
        in.setstate(std::ios::failbit);
        return in;
      }
    }
  }
  // A missing separator after the last token fails the stream too.
  if (in) matrix = read;
  return in;
}

std::ostream& operator<<(std::ostream& out, const TransformMatrix& matrix) { return writeTransform(out, matrix); }

std::istream& operator>>(std::istream& in, TransformMatrix& matrix) { return readTransform(in, matrix); }

}  // namespace tavri::ms
