/*
 * Reads the description of one binary array in an imzML file: where its bytes lie, how many there
 * are, what they mean and which number type they have. The constructor takes the encoded length
 * from the tag and the rest from the controlled-vocabulary parameters, recognised by accession and
 * not by name. Unsupported encodings end the construction with an exception, and the mandatory
 * values are checked once all parameters have been seen.
 */
#include "tavri/ms/importer/imzml/BinaryDataArray.h"

#include <map>
#include <string>

#include "tavri/ms/importer/imzml/ImzmlValues.h"
#include "tavri/ms/importer/imzml/NotSupportedEncodingTypeException.h"
#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"

namespace tavri::ms::importer::imzml {

namespace {

// Every compression of the PSI-MS vocabulary except "no compression" (MS:1000576): the arrays
// are read as raw numbers, so a compressed one must not get through.
const std::map<std::string, std::string>& binaryDataArrayCompressions() {
  // Built on the first call and shared afterwards. The text beside each accession is what the
  // exception reports, so it should stay readable for a user.
  static const std::map<std::string, std::string> compressions = {
      {"MS:1000574", "zlib compression"},
      {"MS:1002312", "MS-Numpress linear prediction compression"},
      {"MS:1002313", "MS-Numpress positive integer compression"},
      {"MS:1002314", "MS-Numpress short logged float compression"},
      {"MS:1002746", "MS-Numpress linear prediction compression followed by zlib compression"},
      {"MS:1002747", "MS-Numpress positive integer compression followed by zlib compression"},
      {"MS:1002748", "MS-Numpress short logged float compression followed by zlib compression"},
      {"MS:1003088", "truncation, delta prediction and zlib compression"},
      {"MS:1003089", "truncation, linear prediction and zlib compression"},
      {"MS:1003090", "truncation and zlib compression"},
  };
  return compressions;
}

}  // namespace

BinaryDataArray::BinaryDataArray(const ImzmlTag& tag, const ReferenceableParamGroupList& groups)
    : ImzmlItem(kElement, tag),
      encodedLength_(readUnsigned(tag.attribute("encodedLength", true), "attribute \"encodedLength\" of ", name())) {
  // The handler returns true for a parameter it has used and false for one it does not know. If
  // two parameters set the same member, the one handled later wins.
  applyParams(tag, groups, [this](const CvParam& param) {
    const auto& accession = param.accession();
    if (accession == "IMS:1000102") {
      externalOffset_ = readUnsigned(param.value(), param.name());
    } else if (accession == "IMS:1000103") {
      externalArrayLength_ = readUnsigned(param.value(), param.name());
    } else if (accession == "IMS:1000104") {
      externalEncodedLength_ = readUnsigned(param.value(), param.name());
    } else if (accession == "MS:1000514") {
      arrayType_ = ArrayType::mzArray;
    } else if (accession == "MS:1000515") {
      arrayType_ = ArrayType::intensityArray;
    } else if (accession == "MS:1000520") {
      // Refused by name, since otherwise the parameter would count as unknown and the array would
      // fail later with the less helpful "numberType not specified".
      throw NotSupportedEncodingTypeException("16-bit float");
    } else if (accession == "MS:1000521") {
      numberType_ = NumberType::Float32;
    } else if (accession == "MS:1000519" || accession == "IMS:1000141") {
      // Two accessions, one from the PSI-MS and one from the imaging vocabulary, lead to the same
      // number type; the 64-bit integers below are treated alike.
      numberType_ = NumberType::Int32;
    } else if (accession == "MS:1000523") {
      numberType_ = NumberType::Float64;
    } else if (accession == "MS:1000522" || accession == "IMS:1000142") {
      numberType_ = NumberType::Int64;
    } else {
      // Reached only by accessions not handled above. "No compression" is not in the table, so it
      // falls through to false like any unknown parameter and does no harm.
      const auto compression = binaryDataArrayCompressions().find(accession);
      if (compression != binaryDataArrayCompressions().end()) {
        throw NotSupportedEncodingTypeException(compression->second);
      }
      return false;
    }
    return true;
  });
  // These checks must follow applyParams, which fills the members. They test for presence and not
  // for value: an offset or length given as 0 passes, while an absent one does not.
  require(externalArrayLength_.has_value(), "externalArrayLength not specified");
  require(externalOffset_.has_value(), "externalOffset not specified");
  require(externalEncodedLength_.has_value(), "externalEncodedLength not specified");
  require(arrayType_.has_value(), "arrayType not specified");
  require(numberType_.has_value(), "numberType not specified");
}

}  // namespace tavri::ms::importer::imzml
