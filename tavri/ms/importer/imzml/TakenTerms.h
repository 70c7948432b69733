#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavri::ms::importer::imzml {

class CvParam;

/// The terms one record has taken, so that a term given again with another value is refused
/// instead of silently replacing the first. The same term with the same value is harmless.
class TakenTerms {
public:
  /// The element of the record, for the refusal's text.
  explicit TakenTerms(std::string element) : element_(std::move(element)) {}

  /// InvalidImzmlException `<element>: <term name> (<accession>) is given twice, as "<a>" and
  /// "<b>"` for a term taken before with another value.
  void take(const CvParam& param);

private:
  std::string element_;
  /// (accession, value); a record takes a handful of terms, so a list is searched.
  std::vector<std::pair<std::string, std::string>> taken_;
};

}  // namespace tavri::ms::importer::imzml
