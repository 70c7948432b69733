/*
 * Turns one declared array of the binary file into floats or doubles, or reports just its bounds.
 * The overloads taking a name all go through readArray, which first has checkedArrayBytes validate
 * the declaration against the file size and then either copies the bytes straight into the result
 * or converts them element by element. The bytes come from a block already in memory when it holds
 * the whole array, otherwise from one file read. Conversion buffers belong to the calling thread,
 * so no call needs another to come before it.
 */
#include "tavri/ms/importer/imzml/BinaryDataReading.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "tavri/ms/importer/imzml/DoubleIterator.h"
#include "tavri/ms/importer/imzml/IbdBlock.h"
#include "tavri/ms/importer/imzml/InvalidBinaryDataArrayException.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/TheNumber.h"
#include "tavri/platform/ReadOnlyFile.h"
#include "tavri/platform/ValueVectors.h"

namespace tavri::ms::importer::imzml {

namespace {

// Exists only for an array that passed the checks: count is at least 1, and count * width equals
// the declared encoded length, so callers can multiply without overflow.
struct BinaryDataReadingSpan {
  std::uint64_t offset;
  std::uint64_t count;
  std::size_t width;
};

// This pair lets the templates take a finished text or a function making one; the function is
// called only while a refusal is being built.
const std::string& arrayNameText(const std::string& arrayName) { return arrayName; }
std::string arrayNameText(const ArrayName& arrayName) { return arrayName(); }

/// Where the array's bytes lie inside the file after every check, or the refusal.
template <typename Name>
BinaryDataReadingSpan checkedArrayBytes(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array,
                                        const Name& name) {
  if (!array.numberType()) {
    throw std::invalid_argument("No number type specified");
  }
  // Missing lengths become 0 and are refused below: a missing count at once, a missing encoded
  // length because 0 / width can't equal a count of 1 or more.
  const std::uint64_t count = array.externalArrayLength().value_or(0);
  const std::uint64_t encodedLength = array.externalEncodedLength().value_or(0);
  const std::uint64_t offset = array.externalOffset().value_or(0);
  const std::uint64_t width = elementSize(*array.numberType());
  if (count == 0) {
    throw InvalidImzmlException(arrayNameText(name) + ": the array holds no values (external array length 0).");
  }
  // Both halves are needed: 14 bytes for 3 floats divide to 3 but leave 2 over. Dividing, rather
  // than multiplying a declared count by the width, can't overflow.
  if (!fitsNumberType(array) || encodedLength / width != count) {
    throw InvalidBinaryDataArrayException(arrayNameText(name) + ": " + std::to_string(encodedLength) + " bytes for " +
                                          std::to_string(count) + " values of " + std::to_string(width) +
                                          " bytes.");
  }
  // The first test keeps the subtraction from wrapping below zero. In a file of 100 bytes, 20
  // bytes at offset 90 are refused because only 10 remain.
  if (offset > ibd.size() || encodedLength > ibd.size() - offset) {
    throw InvalidImzmlException(arrayNameText(name) + ": " + std::to_string(encodedLength) + " bytes at offset " +
                             std::to_string(offset) + " reach beyond the end of the .ibd file (" +
                             std::to_string(ibd.size()) + " bytes).");
  }
  return {offset, count, static_cast<std::size_t>(width)};
}

/// The stored elements of bytes (at any address) converted into out through double, as the
/// number objects convert them, so that both paths round alike.
template <typename Stored, typename Out>
void convertElements(const char* bytes, std::uint64_t count, std::vector<Out>& out) {
  out.resize(count);
  Out* values = out.data();
  std::uint64_t i = 0;
  if constexpr (std::is_same_v<Stored, float> && std::is_same_v<Out, double>) {
    // m/z values stored as floats: several at a time, each exactly as the conversion below.
    platform::widenFloats(bytes, count, values);
    // Leaves nothing for the loop below, which serves the other type pairs.
    i = count;
  }
  for (; i < count; ++i) {
    Stored value;
    // Copied out because bytes may not be aligned for Stored, so reading through a cast pointer
    // would be undefined.
    std::memcpy(&value, bytes + i * sizeof(Stored), sizeof(Stored));
    // Going through double rounds 64-bit integers above 2^53: 9007199254740993 becomes
    // 9007199254740992.
    values[i] = static_cast<Out>(static_cast<double>(value));
  }
}

// The stored kind whose bytes match an element of the result vector, which lets readArray skip
// conversion.
template <typename Out>
constexpr NumberType kBinaryDataReadingOwnType = std::is_same_v<Out, float> ? NumberType::Float32 : NumberType::Float64;

template <typename Out, typename Name>
void readArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array, const Name& arrayName,
               std::vector<Out>& values, const IbdBlock* block) {
  // Runs before anything is resized, so a refused array leaves values as it was.
  const auto span = checkedArrayBytes(ibd, array, arrayName);
  const NumberType type = *array.numberType();
  const std::uint64_t length = span.count * span.width;
  // Kept by the thread, so that reading spectrum after spectrum allocates nothing.
  thread_local std::vector<char> own;
  const char* bytes = nullptr;
  // An array only partly inside the block counts as outside and is read whole from the file.
  const bool inBlock = block != nullptr && block->holds(span.offset, length);
  if (type == kBinaryDataReadingOwnType<Out>) {
    // Stored as the result holds it: the bytes are the values.
    values.resize(span.count);
    if (inBlock) {
      std::memcpy(values.data(), block->at(span.offset), length);
    } else {
      ibd.readAt(span.offset, length, values.data());
    }
    return;
  }
  if (inBlock) {
    bytes = block->at(span.offset);
  } else {
    // The bytes stay valid only until the next converting read on this thread, which is enough
    // because conversion ends before the return.
    own.resize(length);
    ibd.readAt(span.offset, length, own.data());
    bytes = own.data();
  }
  switch (type) {
    case NumberType::Int32:
      convertElements<std::int32_t>(bytes, span.count, values);
      break;
    case NumberType::Int64:
      convertElements<std::int64_t>(bytes, span.count, values);
      break;
    case NumberType::Float32:
      convertElements<float>(bytes, span.count, values);
      break;
    case NumberType::Float64:
      convertElements<double>(bytes, span.count, values);
      break;
  }
}

}  // namespace

// Float64 leaves the switch for the final return, so every path yields a number.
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

// Must agree with the types in createNumber: the checks and offsets here use this width, while
// DoubleIterator copies as many bytes as its number object reports.
std::size_t elementSize(NumberType numberType) {
  // The width of each kind's number object, without making one for every array read.
  switch (numberType) {
    case NumberType::Int32:
      return sizeof(std::int32_t);
    case NumberType::Int64:
      return sizeof(std::int64_t);
    case NumberType::Float32:
      return sizeof(float);
    case NumberType::Float64:
      break;
  }
  return sizeof(double);
}

// A missing encoded length counts as 0 and therefore fits; checkedArrayBytes catches that case by
// comparing with the count.
bool fitsNumberType(const BinaryDataArray& array) {
  return array.numberType() && array.externalEncodedLength().value_or(0) % elementSize(*array.numberType()) == 0;
}

void readFloatArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array, const std::string& arrayName,
                    std::vector<float>& values, const IbdBlock* block) {
  readArray(ibd, array, arrayName, values, block);
}

void readDoubleArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array, const std::string& arrayName,
                     std::vector<double>& values, const IbdBlock* block) {
  readArray(ibd, array, arrayName, values, block);
}

void readFloatArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array, const ArrayName& arrayName,
                    std::vector<float>& values, const IbdBlock* block) {
  readArray(ibd, array, arrayName, values, block);
}

void readDoubleArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array, const ArrayName& arrayName,
                     std::vector<double>& values, const IbdBlock* block) {
  readArray(ibd, array, arrayName, values, block);
}

// Without a block the bytes always come from the file, into a fresh vector.
std::vector<float> readFloatArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array,
                                  const std::string& arrayName) {
  std::vector<float> values;
  readArray(ibd, array, arrayName, values, nullptr);
  return values;
}

std::vector<double> readDoubleArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array,
                                    const std::string& arrayName) {
  std::vector<double> values;
  readArray(ibd, array, arrayName, values, nullptr);
  return values;
}

// Shares the full check with the readers, so a bad array is refused even though only two elements
// are read.
std::tuple<std::uint64_t, double, double> arrayBounds(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array,
                                                      const std::string& arrayName) {
  const auto span = checkedArrayBytes(ibd, array, arrayName);
  // Sized for the widest kind, 8 bytes; narrower elements fill only the front.
  char first[sizeof(double)];
  char last[sizeof(double)];
  ibd.readAt(span.offset, span.width, first);
  // The check guarantees count >= 1, so the subtraction can't wrap. Five doubles at offset 1000
  // have their last at 1032; a single value is read twice.
  ibd.readAt(span.offset + (span.count - 1) * span.width, span.width, last);
  const double firstValue = *DoubleIterator(*array.numberType(), first);
  return {span.count, *DoubleIterator(*array.numberType(), last), firstValue};
}

}  // namespace tavri::ms::importer::imzml
