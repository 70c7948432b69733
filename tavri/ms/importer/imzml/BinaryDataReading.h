#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tavri/ms/importer/imzml/BinaryDataArray.h"
#include "tavri/ms/importer/imzml/Number.h"
#include "tavri/ms/importer/imzml/ImzmlEnumerations.h"

namespace tavri::platform {
class ReadOnlyFile;
}

namespace tavri::ms::importer::imzml {

class IbdBlock;

/// A new number of the kind, 0.
std::shared_ptr<Number> createNumber(NumberType numberType);
/// Width of the kind in bytes.
std::size_t elementSize(NumberType numberType);

/// False without a number type; otherwise whether the encoded length is a whole number of
/// elements.
bool fitsNumberType(const BinaryDataArray& array);

// The readers check the whole array before touching the binary file or allocating:
// - no number type: std::invalid_argument "No number type specified";
// - an array length of 0: InvalidImzmlException naming the array;
// - an encoded length that is not array length × element width: InvalidBinaryDataArrayException
//   with the fixed text, then the array's name and the lengths;
// - bytes past the end of the file (offset + encoded length > file size, computed without
//   overflow): InvalidImzmlException naming the array.
// arrayName says which array it is in those texts ("Spectrum 3 (id \"...\"), m/z array").
// Arrays are read with one read of their bytes; a stored form other than the result's is
// converted element by element through double.

std::vector<float> readFloatArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array,
                                  const std::string& arrayName = "Binary data array");
std::vector<double> readDoubleArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array,
                                    const std::string& arrayName = "Binary data array");
/// The same into values, whose memory is reused: no allocation once it is large enough. An
/// array that lies whole inside block is taken from it, without reading the file.
void readFloatArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array, const std::string& arrayName,
                    std::vector<float>& values, const IbdBlock* block = nullptr);
void readDoubleArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array, const std::string& arrayName,
                     std::vector<double>& values, const IbdBlock* block = nullptr);
/// The same with the array's name made only for a refusal: reading spectrum after spectrum
/// builds no text.
using ArrayName = std::function<std::string()>;
void readFloatArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array, const ArrayName& arrayName,
                    std::vector<float>& values, const IbdBlock* block);
void readDoubleArray(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array, const ArrayName& arrayName,
                     std::vector<double>& values, const IbdBlock* block);

/// (element count, last value, first value) of the array, reading only those two elements.
std::tuple<std::uint64_t, double, double> arrayBounds(const platform::ReadOnlyFile& ibd, const BinaryDataArray& array,
                                                      const std::string& arrayName = "Binary data array");

}  // namespace tavri::ms::importer::imzml
