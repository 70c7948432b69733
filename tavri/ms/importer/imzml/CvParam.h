#pragma once

#include <string>

#include "tavri/ms/importer/imzml/ImzmlEnumerations.h"
#include "tavri/ms/importer/imzml/ImzmlItem.h"

namespace tavri::ms::importer::imzml {

/// A controlled-vocabulary term of the MS or IMS vocabulary.
class CvParam : public ImzmlItem {
public:
  static constexpr const char* kElement = "cvParam";

  /// Refuses a cvRef other than "MS" and "IMS" and an accession of another vocabulary.
  explicit CvParam(const ImzmlTag& tag);

  CvRef cvRef() const { return cvRef_; }
  const std::string& accession() const { return accession_; }
  /// The term's name (the element's "name" attribute).
  const std::string& name() const { return name_; }
  /// "" when the element has no value.
  const std::string& value() const { return value_; }

private:
  CvRef cvRef_;
  std::string accession_;
  std::string name_;
  std::string value_;
};

}  // namespace tavri::ms::importer::imzml
