#pragma once

#include <cstdint>
#include <optional>

#include "tavri/ms/importer/imzml/ImzmlEnumerations.h"
#include "tavri/ms/importer/imzml/ImzmlItem.h"

namespace tavri::ms::importer::imzml {

class ReferenceableParamGroupList;

/// One numeric array in the binary file: kind of number, byte offset, encoded bytes and number
/// of elements, as declared. The offset is the one written in the document; files above 4 GiB
/// written modulo 2^32 are repaired by unwrapExternalOffsets (MzML.h) once the binary file's
/// size is known.
class BinaryDataArray : public ImzmlItem {
public:
  static constexpr const char* kElement = "binaryDataArray";

  /// Requires length, offset, encoded length, array type and number type; refuses 16-bit
  /// floats and compressed arrays (NotSupportedEncodingTypeException).
  BinaryDataArray(const ImzmlTag& tag, const ReferenceableParamGroupList& groups);

  std::uint64_t encodedLength() const { return encodedLength_; }
  const std::optional<std::uint64_t>& externalArrayLength() const { return externalArrayLength_; }
  const std::optional<std::uint64_t>& externalOffset() const { return externalOffset_; }
  const std::optional<std::uint64_t>& externalEncodedLength() const { return externalEncodedLength_; }
  const std::optional<ArrayType>& arrayType() const { return arrayType_; }
  const std::optional<NumberType>& numberType() const { return numberType_; }

  void setExternalOffset(std::uint64_t offset) { externalOffset_ = offset; }

private:
  std::uint64_t encodedLength_;
  std::optional<std::uint64_t> externalArrayLength_;
  std::optional<std::uint64_t> externalOffset_;
  std::optional<std::uint64_t> externalEncodedLength_;
  std::optional<ArrayType> arrayType_;
  std::optional<NumberType> numberType_;
};

}  // namespace tavri::ms::importer::imzml
