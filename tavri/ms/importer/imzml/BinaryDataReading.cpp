#include "tavri/ms/importer/imzml/BinaryDataReading.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <type_traits>

#include "tavri/ms/importer/imzml/DoubleIterator.h"
#include "tavri/ms/importer/imzml/InvalidBinaryDataArrayException.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/TheNumber.h"
#include "tavri/platform/MappedFile.h"

namespace tavri::ms::importer::imzml {

namespace {

struct BinaryDataReadingSpan {
  const char* begin;
  std::uint64_t count;
};

/// The array's bytes inside the file after every check, or the refusal.
BinaryDataReadingSpan checkedArrayBytes(const platform::MappedFile& ibd, const BinaryDataArray& array,
                                        const std::string& arrayName) {
  if (!array.numberType()) {
    throw std::invalid_argument("No number type specified");
  }
  const std::uint64_t count = array.externalArrayLength().value_or(0);
  const std::uint64_t encodedLength = array.externalEncodedLength().value_or(0);
  const std::uint64_t offset = array.externalOffset().value_or(0);
  const std::uint64_t width = elementSize(*array.numberType());
  if (count == 0) {
    throw InvalidImzmlException(arrayName + ": the array holds no values (external array length 0).");
  }
  if (!fitsNumberType(array) || encodedLength / width != count) {
    throw InvalidBinaryDataArrayException(arrayName + ": " + std::to_string(encodedLength) + " bytes for " +
                                          std::to_string(count) + " values of " + std::to_string(width) +
                                          " bytes.");
  }
  if (offset > ibd.size() || encodedLength > ibd.size() - offset) {
    throw InvalidImzmlException(arrayName + ": " + std::to_string(encodedLength) + " bytes at offset " +
                             std::to_string(offset) + " reach beyond the end of the .ibd file (" +
                             std::to_string(ibd.size()) + " bytes).");
  }
  return {ibd.data() + offset, count};
}

/// Forward iterator over stored elements at any byte address, each read through memcpy and
/// converted through double (as the number objects do, so both paths round alike).
template <typename Stored, typename Out>
class BinaryDataReadingIterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Out;
  using difference_type = std::ptrdiff_t;
  using pointer = const Out*;
  using reference = Out;

  explicit BinaryDataReadingIterator(const char* position) : position_(position) {}
  Out operator*() const {
    Stored value;
    std::memcpy(&value, position_, sizeof(Stored));
    return static_cast<Out>(static_cast<double>(value));
  }
  BinaryDataReadingIterator& operator++() {
    position_ += sizeof(Stored);
    return *this;
  }
  BinaryDataReadingIterator operator++(int) {
    auto old = *this;
    ++*this;
    return old;
  }
  bool operator==(const BinaryDataReadingIterator& other) const { return position_ == other.position_; }
  bool operator!=(const BinaryDataReadingIterator& other) const { return position_ != other.position_; }

private:
  const char* position_;
};

/// The result is filled in one pass, never zeroed first: an aligned array of the result's own
/// type is copied as it is, any other is converted element by element.
template <typename Stored, typename Out>
void convertElements(const char* bytes, std::uint64_t count, std::vector<Out>& out) {
  if constexpr (std::is_same_v<Stored, Out>) {
    if (reinterpret_cast<std::uintptr_t>(bytes) % alignof(Out) == 0) {
      const auto* first = reinterpret_cast<const Out*>(bytes);
      out.assign(first, first + count);
      return;
    }
  }
  out.assign(BinaryDataReadingIterator<Stored, Out>(bytes),
             BinaryDataReadingIterator<Stored, Out>(bytes + count * sizeof(Stored)));
}

template <typename Out>
std::vector<Out> readArray(const platform::MappedFile& ibd, const BinaryDataArray& array,
                           const std::string& arrayName) {
  const auto span = checkedArrayBytes(ibd, array, arrayName);
  std::vector<Out> values;
  switch (*array.numberType()) {
    case NumberType::Int32:
      convertElements<std::int32_t>(span.begin, span.count, values);
      break;
    case NumberType::Int64:
      convertElements<std::int64_t>(span.begin, span.count, values);
      break;
    case NumberType::Float32:
      convertElements<float>(span.begin, span.count, values);
      break;
    case NumberType::Float64:
      convertElements<double>(span.begin, span.count, values);
      break;
  }
  return values;
}

}  // namespace

std::shared_ptr<Number> createNumber(NumberType numberType) {
  switch (numberType) {
    case NumberType::Int32:
      return std::make_shared<TheNumber<std::int32_t>>();
    case NumberType::Int64:
      return std::make_shared<TheNumber<std::int64_t>>();
    case NumberType::Float32:
      return std::make_shared<TheNumber<float>>();
    case NumberType::Float64:
      break;
  }
  return std::make_shared<TheNumber<double>>();
}

std::size_t elementSize(NumberType numberType) { return createNumber(numberType)->size(); }

bool fitsNumberType(const BinaryDataArray& array) {
  return array.numberType() && array.externalEncodedLength().value_or(0) % elementSize(*array.numberType()) == 0;
}

std::vector<float> readFloatArray(const platform::MappedFile& ibd, const BinaryDataArray& array,
                                  const std::string& arrayName) {
  return readArray<float>(ibd, array, arrayName);
}

std::vector<double> readDoubleArray(const platform::MappedFile& ibd, const BinaryDataArray& array,
                                    const std::string& arrayName) {
  return readArray<double>(ibd, array, arrayName);
}

std::tuple<std::uint64_t, double, double> arrayBounds(const platform::MappedFile& ibd, const BinaryDataArray& array,
                                                      const std::string& arrayName) {
  const auto span = checkedArrayBytes(ibd, array, arrayName);
  DoubleIterator first(*array.numberType(), span.begin);
  DoubleIterator last = first.advanced(static_cast<std::int64_t>(span.count) - 1);
  const double firstValue = *first;
  return {span.count, *last, firstValue};
}

}  // namespace tavri::ms::importer::imzml
