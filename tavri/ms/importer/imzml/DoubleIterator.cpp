/*
 * Walks raw array bytes by moving a pointer and decodes an element only when dereferenced, through
 * a number object of the stored kind.
 */
#include "tavri/ms/importer/imzml/DoubleIterator.h"

#include <cstring>

#include "tavri/ms/importer/imzml/BinaryDataReading.h"

namespace tavri::ms::importer::imzml {

DoubleIterator::DoubleIterator(NumberType numberType, const char* position)
    : position_(position), number_(createNumber(numberType)) {}

// Overwrites the number object shared with copies, so copies must not be dereferenced on two
// threads at once.
double DoubleIterator::operator*() {
  std::memcpy(number_->data(), position_, number_->size());
  current_ = number_->value();
  return current_;
}

DoubleIterator& DoubleIterator::operator++() {
  position_ += number_->size();
  return *this;
}

DoubleIterator DoubleIterator::advanced(std::int64_t n) const {
  DoubleIterator copy(*this);
  copy.position_ += n * static_cast<std::int64_t>(number_->size());
  return copy;
}

}  // namespace tavri::ms::importer::imzml
