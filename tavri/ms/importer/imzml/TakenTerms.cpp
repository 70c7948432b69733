/*
 * Searches the terms taken so far by accession, and either ignores, refuses or adds the new one.
 */
#include "tavri/ms/importer/imzml/TakenTerms.h"

#include "tavri/ms/importer/imzml/CvParam.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"

namespace tavri::ms::importer::imzml {

void TakenTerms::take(const CvParam& param) {
  for (const auto& [accession, value] : taken_) {
    if (accession != param.accession()) continue;
    // Values are compared as text, so "50" and "50.0" count as different.
    if (value == param.value()) return;
    throw InvalidImzmlException(element_ + ": " + param.name() + " (" + accession + ") is given twice, as \"" + value +
                                "\" and \"" + param.value() + "\"");
  }
  taken_.emplace_back(param.accession(), param.value());
}

}  // namespace tavri::ms::importer::imzml
