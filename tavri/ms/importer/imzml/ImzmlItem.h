#pragma once

#include <string>

#include "tavri/ms/importer/imzml/ImzmlTag.h"

namespace tavri::ms::importer::imzml {

/// Base of the document records: the element name a record was built from.
class ImzmlItem {
public:
  /// InvalidImzmlException when the tag is not the expected element.
  ImzmlItem(const std::string& expectedName, const ImzmlTag& tag);

  const std::string& name() const { return name_; }

protected:
  /// InvalidImzmlException "<element name>: <message>" when the condition is false.
  void require(bool b, const std::string& message) const;
  /// InvalidImzmlException "<element name>: <message>".
  [[noreturn]] void refuse(const std::string& message) const;

private:
  std::string name_;
};

}  // namespace tavri::ms::importer::imzml
